// Host parameters: the value text of continuous rows, how each row kind
// becomes a host parameter, and what stepped parameters report to the host.
#include "processor/HostParameters.h"
#include "processor/VellBrisancaProcessor.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;

namespace
{
// Sets just the unit and range, which are enough to choose the value text; the other fields keep
// their defaults.
ParamSpec row (const char* unit, float min, float max)
{
    ParamSpec spec;
    spec.unit = unit;
    spec.min = min;
    spec.max = max;
    return spec;
}
} // namespace

// Times pick their unit from the unrounded value: 999.6 ms is below 1000, so it stays in ms and
// rounds to "1000 ms", while exactly 1000 becomes "1.00 s". A row in seconds follows the same
// rule, so 0.9996 s also reads "1000 ms". Cents round halves away from zero, 2.5 to 3 and -2.5 to
// -3.
TEST (ProcessorParams, ValueTextByUnit)
{
    struct Case
    {
        ParamSpec spec;
        float value;
        const char* text;
    };
    // Rows without a known unit go by their range. One that reaches below zero gives a signed
    // percentage, one from 0 to 1 or 1.05 a plain percentage, and one up to 2 or 4 a number with
    // two decimals. A plus sign marks positive values in signed formats, but zero has no sign.
    const Case cases[] = {
        { row ("ms", 5, 2000), 140.0f, "140 ms" },
        { row ("ms", 5, 2000), 999.6f, "1000 ms" },
        { row ("ms", 5, 2000), 1000.0f, "1.00 s" },
        { row ("s", 0, 10), 0.05f, "50 ms" },
        { row ("s", 0, 10), 0.9996f, "1000 ms" },
        { row ("s", 0, 10), 1.2f, "1.20 s" },
        { row ("s", 0, 10), 0.0f, "0 ms" },
        { row ("dB", -24, 24), 0.0f, "0.0 dB" },
        { row ("dB", -24, 24), 3.0f, "+3.0 dB" },
        { row ("dB", -24, 24), -6.0f, "-6.0 dB" },
        { row ("st", -24, 24), -12.0f, "-12.0 st" },
        { row ("ct", -100, 100), 50.0f, "50 ct" },
        { row ("ct", -100, 100), -50.0f, "-50 ct" },
        { row ("ct", -100, 100), 2.5f, "3 ct" },
        { row ("ct", -100, 100), -2.5f, "-3 ct" },
        { row ("/s", 1, 100), 18.0f, "18.0 /s" },
        { row ("x", -1, 1), 0.05f, "+0.05x" },
        { row ("x", -1, 1), -0.5f, "-0.50x" },
        { row ("", -1, 1), 0.5f, "+50%" },
        { row ("", -1, 1), -0.5f, "-50%" },
        { row ("", -1, 1), 0.0f, "0%" },
        { row ("", 0, 1), 0.3f, "30%" },
        { row ("", 0, 1.05f), 0.45f, "45%" },
        { row ("", 0, 2), 1.0f, "1.00" },
        { row ("/bar", 0, 4), 0.5f, "0.50" },
        { row ("Hz", -5, 5), 0.25f, "+25%" }, // an unknown unit falls to the range rules
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatValueText (c.spec, c.value), c.text) << "unit '" << c.spec.unit << "' value " << c.value;
}

TEST (ProcessorParams, HostParametersShowTheirRowsText)
{
    VellBrisancaProcessor p;
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { P::grain_size, 140.0f, "140 ms" },  { P::grain_size, 1000.0f, "1.00 s" }, { P::attack, 0.05f, "50 ms" },
        { P::attack, 1.2f, "1.20 s" },        { P::input_gain, 3.0f, "+3.0 dB" },   { P::input_gain, -6.0f, "-6.0 dB" },
        { P::grain_pitch, -12.0f, "-12.0 st" }, { P::tune, -50.0f, "-50 ct" },      { P::grain_density, 18.0f, "18.0 /s" },
        { P::scan, -0.5f, "-0.50x" },         { P::dip1_depth, 0.5f, "+50%" },      { P::dip1_depth, 0.0f, "0%" },
        { P::position, 0.3f, "30%" },         { P::echo_feedback, 0.45f, "45%" },   { P::master_volume, 1.0f, "1.00" },
        { P::rem_spin, 0.5f, "0.50" },
    };
    for (const auto& c : cases)
    {
        auto* param = p.params[(size_t) c.index];
        // The host passes a position from 0 to 1, so the text must come out right after the value
        // has gone to that scale and back.
        EXPECT_EQ (param->getText (param->convertTo0to1 (c.value), 16), c.text) << specs()[(size_t) c.index].id;
    }
    // The value text of this row is a bare "0.50", so its unit reaches the host through the label
    // alone.
    EXPECT_EQ (p.params[P::rem_spin]->getLabel(), "/bar");
    EXPECT_EQ (p.params[P::player_octave]->getText (p.params[P::player_octave]->convertTo0to1 (3.0f), 8), "3");
}

TEST (ProcessorParams, RowKindsBecomeHostParameters)
{
    VellBrisancaProcessor p;
    const auto& rows = specs();
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = rows[(size_t) i];
        auto* param = p.params[(size_t) i];
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getName (100), spec.name);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (spec.kind)
        {
            case ParamKind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (param), nullptr) << spec.id;
                // A toggle's default is compared on the host's scale, where a row value of 0.5 or
                // more counts as on.
                EXPECT_EQ (param->getDefaultValue(), spec.defaultValue >= 0.5f ? 1.0f : 0.0f) << spec.id;
                break;
            case ParamKind::choice:
                // Has to be an ASSERT, because the next check dereferences the same cast.
                ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (param), nullptr) << spec.id;
                EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (param)->choices, spec.choices);
                break;
            case ParamKind::integer:
            {
                auto* asInt = dynamic_cast<juce::AudioParameterInt*> (param);
                ASSERT_NE (asInt, nullptr) << spec.id;
                EXPECT_EQ (asInt->getRange().getStart(), (int) spec.min);
                EXPECT_EQ (asInt->getRange().getEnd(), (int) spec.max);
                EXPECT_EQ (param->getLabel(), spec.unit);
                break;
            }
            default:
            {
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (param), nullptr) << spec.id;
                EXPECT_EQ (param->getLabel(), spec.unit);
                const float v = spec.defaultValue;
                // The expected text is built from the value after the trip to the 0 to 1 scale and
                // back, since rounding or snapping there may shift it from the row's default. The
                // length of 3 must not cut the text: a longer one such as "140 ms" is expected
                // whole.
                EXPECT_EQ (param->getText (param->convertTo0to1 (v), 3), formatValueText (spec, param->convertFrom0to1 (param->convertTo0to1 (v))));
                break;
            }
        }
    }
}

// A stepped parameter must report the step it snapped to, not the raw host value. A toggle sent
// 0.49 plays 0 and reports 0.0; sent 0.51 it plays 1 and reports 1.0. The second half checks that
// the reported values also survive saving and loading.
TEST (ProcessorParams, SteppedParametersReportWhatPlaysAndSurviveARoundTrip)
{
    // Host values between the steps, as automation lanes send them.
    const float sent[] = { 0.0f, 0.2f, 0.44f, 0.49f, 0.51f, 0.77f, 1.0f };
    const auto& rows = specs();

    VellBrisancaProcessor p;
    // Counts the rows tested, so the test cannot pass by skipping the whole table.
    int stepped = 0;
    for (int i = 0; i < numParams; ++i)
    {
        if (rows[(size_t) i].kind == ParamKind::continuous)
            continue;
        ++stepped;
        auto* param = p.params[(size_t) i];
        for (const float x : sent)
        {
            param->setValueNotifyingHost (x);
            // The host reads the step that plays, and reading it back sets the same step.
            EXPECT_EQ (param->getValue(), param->convertTo0to1 (p.rawValues[(size_t) i]->load())) << rows[(size_t) i].id << " " << x;
            EXPECT_EQ (param->convertFrom0to1 (param->getValue()), p.rawValues[(size_t) i]->load()) << rows[(size_t) i].id;
        }
        // Leaves neighbouring rows on different inputs before the save: row 9 gets sent[9 % 7],
        // which is 0.44. A restore that mixed up rows or fell back to defaults would then show.
        param->setValueNotifyingHost (sent[(size_t) i % std::size (sent)]);
    }
    ASSERT_GT (stepped, 0);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    // A second processor starts from its own defaults, so matching values have to come from the
    // saved state.
    VellBrisancaProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < numParams; ++i)
    {
        if (rows[(size_t) i].kind != ParamKind::continuous)
        {
            // Exact equality is meant: both sides report a step, so no rounding left over from
            // saving is accepted.
            EXPECT_EQ (restored.params[(size_t) i]->getValue(), p.params[(size_t) i]->getValue()) << rows[(size_t) i].id;
        }
    }
}
