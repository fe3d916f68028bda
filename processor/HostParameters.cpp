#include "processor/HostParameters.h"

#include <cmath>

namespace vell::brisanca
{
namespace
{
// Nearest integer, halves away from zero.
juce::String nearest (double x)
{
    return juce::String ((juce::int64) std::round (x));
}

juce::String sign (float v)
{
    return v > 0.0f ? "+" : "";
}

juce::String fixed (float v, int decimals)
{
    return juce::String ((double) v, decimals);
}

// A switch tells the host what plays. The framework's switch keeps whatever
// value the host sent (0.44 for one that is off) while its integer and choice
// parameters report their snapped value; this one reports off or on as well.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
} // namespace

juce::String formatValueText (const ParamSpec& row, float v)
{
    const auto& unit = row.unit;
    if (unit == "ms")
        return v >= 1000.0f ? fixed (v / 1000.0f, 2) + " s" : nearest (v) + " ms";
    if (unit == "s")
        return v < 1.0f ? nearest ((double) v * 1000.0) + " ms" : fixed (v, 2) + " s";
    if (unit == "dB")
        return sign (v) + fixed (v, 1) + " dB";
    if (unit == "st")
        return sign (v) + fixed (v, 1) + " st";
    if (unit == "ct")
        return nearest (v) + " ct";
    if (unit == "/s")
        return fixed (v, 1) + " /s";
    if (unit == "x")
        return sign (v) + fixed (v, 2) + "x";
    if (row.min < 0.0f)
        return sign (v) + nearest ((double) v * 100.0) + "%";
    if (row.max <= 1.5f)
        return nearest ((double) v * 100.0) + "%";
    return fixed (v, 2);
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& rows = specs();

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = rows[(size_t) i];
        const juce::ParameterID id { row.id, 1 };

        switch (row.kind)
        {
            case ParamKind::integer:
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    id, row.name, (int) row.min, (int) row.max, (int) row.defaultValue,
                    juce::AudioParameterIntAttributes().withLabel (row.unit)));
                break;

            case ParamKind::toggle:
                layout.add (std::make_unique<SwitchParameter> (id, row.name, row.defaultValue >= 0.5f));
                break;

            case ParamKind::choice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, row.name, row.choices,
                                                                          (int) row.defaultValue));
                break;

            default:
            {
                // The table outlives every parameter, so the row is held by reference.
                auto toText = [&row] (float value, int) { return formatValueText (row, value); };
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, row.name, getRange (i), row.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (row.unit).withStringFromValueFunction (toText)));
                break;
            }
        }
    }
    return layout;
}
} // namespace vell::brisanca
