/*
 * Scans the stones in order for a matching path; an empty path matches nothing, not even a
 * pathless stone.
 */
#include "shore/HuellaStones.h"

namespace vell::brisanca::ui
{
int stoneByPath (const juce::Array<Shore::Stone>& stones, const juce::String& path)
{
    if (path.isEmpty())
        return -1;

    for (int i = 0; i < stones.size(); ++i)
        if (stones.getReference (i).path.equalsIgnoreCase (path))
            return i;
    return -1;
}
} // namespace vell::brisanca::ui
