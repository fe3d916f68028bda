/*
 * Copies each mode's intervals into a fixed-size scale, in mode order, and hands every caller the
 * same table, built once.
 */
#include "processor/KeyTable.h"

#include "padgen/Modes.h"

namespace vell::brisanca
{
namespace
{
    std::vector<Scale> buildScales()
    {
        std::vector<Scale> table;
        for (const auto& mode : padgen::modes())
        {
            Scale scale;
            for (int interval : mode.intervals)
            {
                // A thirteenth interval would land past the end of the array, so a longer mode
                // keeps only its first twelve.
                if (scale.count >= (int) scale.steps.size())
                    break;
                scale.steps[(size_t) scale.count++] = interval;
            }
            table.push_back (scale);
        }
        return table;
    }
} // namespace

const std::vector<Scale>& scales()
{
    static const std::vector<Scale> table = buildScales();
    return table;
}
} // namespace vell::brisanca
