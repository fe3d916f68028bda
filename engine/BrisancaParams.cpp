#include "engine/BrisancaParams.h"

// Placeholder rows until the table is filled in.
namespace vell::brisanca
{
const std::vector<ParamSpec>& specs()
{
    static const std::vector<ParamSpec> table (numParams);
    return table;
}

const juce::NormalisableRange<float>& getRange (int index)
{
    static const std::vector<juce::NormalisableRange<float>> ranges (numParams);
    return ranges[(size_t) index];
}

std::array<float, numParams> defaultValues()
{
    std::array<float, numParams> values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = specs()[(size_t) i].defaultValue;
    return values;
}
} // namespace vell::brisanca
