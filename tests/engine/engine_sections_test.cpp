// The section effects inside the engine: every knob at its edges with loud
// noise everywhere stays finite and under full scale after the master bus, and
// the on/off switches fade the sections out over 20 ms without ever fading a
// section in that was off when the engine was prepared.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
constexpr int sectionsRate = 44100;
constexpr int sectionsBlock = 512;

std::vector<float> fullScaleNoise (size_t count, int seed)
{
    juce::Random random (seed);
    std::vector<float> v (count);
    for (auto& s : v)
        s = random.nextFloat() * 2.0f - 1.0f;
    return v;
}

struct Section
{
    const char* name;
    std::vector<int> knobs;
    int mix; // the send level, set to full in every row so the section runs; -1 for the master
};

const Section sections[] = {
    { "vocoder",
      { P::voc_mix, P::voc_modulator, P::voc_carrier, P::voc_bands, P::voc_formant, P::voc_attack, P::voc_release,
        P::voc_sibilance, P::voc_emphasis, P::voc_detune, P::voc_on },
      P::voc_mix },
    { "echo", { P::echo_mix, P::echo_div, P::echo_feedback, P::echo_tone, P::echo_wow, P::echo_type, P::echo_on }, P::echo_mix },
    { "space", { P::space_mix, P::space_size, P::space_decay, P::space_damp, P::space_type, P::space_on }, P::space_mix },
    { "master", { P::master_glue, P::master_tape, P::master_tilt, P::master_volume }, -1 },
};

struct Row
{
    const Section* section;
    int knob;  // -1: every knob of the section at its maximum
    bool high; // the knob at its maximum, else at its minimum
};
} // namespace

TEST (EngineSections, EveryKnobAtItsEdgesStaysFiniteAndUnderFullScale)
{
    std::vector<Row> rows;
    for (const auto& s : sections)
    {
        for (int k : s.knobs)
            for (bool high : { false, true })
                rows.push_back ({ &s, k, high });
        rows.push_back ({ &s, -1, true });
    }

    // Full-scale noise as the wall sound (held notes play it) and as the input
    // (the vocoder's INPUT modulator hears it).
    const auto sound = testkit::makeSound (fullScaleNoise ((size_t) sectionsRate * 2, 11));
    const auto input = fullScaleNoise ((size_t) sectionsRate * 10 + sectionsBlock, 12);
    const auto& table = specs();

    for (const auto& row : rows)
    {
        const auto& spec = table[(size_t) (row.knob >= 0 ? row.knob : row.section->knobs[0])];
        const std::string label = std::string (row.section->name) + " "
                                  + (row.knob >= 0 ? spec.id.toStdString() + (row.high ? " max" : " min") : "all max");

        Rig rig;
        rig.setSound (sound);
        if (row.section->mix >= 0)
            rig.set (row.section->mix, 1.0f);
        if (row.knob >= 0)
            rig.set (row.knob, row.high ? spec.max : spec.min);
        else
            for (int k : row.section->knobs)
                rig.set (k, table[(size_t) k].max);

        juce::MidiBuffer chord;
        for (int note : { 36, 48, 55, 60, 64, 67, 72, 84 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

        float loudest = 0.0f;
        bool finite = true;
        for (int done = 0; done < sectionsRate * 10 && finite; done += sectionsBlock)
        {
            const float* channels[] = { input.data() + done, input.data() + done };
            rig.engine->process (rig.out, channels, 2, done == 0 ? chord : juce::MidiBuffer(), rig.transport);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < sectionsBlock; ++i)
                {
                    const float s = rig.out.getSample (c, i);
                    finite = finite && std::isfinite (s);
                    loudest = std::max (loudest, std::abs (s));
                }
        }

        EXPECT_TRUE (finite) << label;
        EXPECT_LE (loudest, 1.0f) << label;
        // Silence would pass both checks without testing anything (VOLUME at
        // its minimum is silence).
        if (row.knob != P::master_volume || row.high)
        {
            EXPECT_GT (loudest, 0.0f) << label;
        }
    }
}

namespace
{
struct Switch
{
    const char* name;
    int on;
    int mix;
};

const Switch switches[] = {
    { "vocoder", P::voc_on, P::voc_mix },
    { "echo", P::echo_on, P::echo_mix },
    { "space", P::space_on, P::space_mix },
};

// A held chord through a neutral master with no sends but the one under test
// at full mix (or at 0 for the reference that never runs it).
void setUpSwitchRig (Rig& rig, const Switch& s, bool sectionRuns)
{
    rig.setSound (testkit::makeTone (2.0));
    rig.dryChain();
    rig.set (P::voc_modulator, 1.0f); // the wall sound speaks: no input needed
    rig.set (P::echo_div, 0.0f);      // 1/16: repeats within the run
    rig.set (s.mix, sectionRuns ? 1.0f : 0.0f);
}

void startChord (Rig& rig)
{
    juce::MidiBuffer m;
    for (int note : { 48, 60, 67 })
        m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    rig.block (sectionsBlock, m);
}

double sumAbsDifference (const Rig& a, const Rig& b, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += std::abs (a.left[i] - b.left[i]) + std::abs (a.right[i] - b.right[i]);
    return sum;
}
} // namespace

TEST (EngineSections, SwitchingASectionOffFadesItOutOverTwentyMilliseconds)
{
    constexpr size_t fade = sectionsRate / 50; // 882 samples
    for (const auto& s : switches)
    {
        Rig on, reference;
        setUpSwitchRig (on, s, true);
        setUpSwitchRig (reference, s, false);
        for (Rig* r : { &on, &reference })
        {
            startChord (*r);
            r->run (sectionsRate / 2 - sectionsBlock); // a switch at 0.5 s, on a block boundary
            r->set (s.on, 0.0f);
            r->run (sectionsRate / 2);
        }

        const size_t at = (size_t) sectionsRate / 2;
        ASSERT_EQ (on.left.size(), (size_t) sectionsRate);
        EXPECT_GT (sumAbsDifference (on, reference, at - fade, at), 0.1) << s.name << ": the section is heard before";

        // Within the 20 ms it gives way gradually: still there near the end,
        // weaker in the second half than in the first.
        const double firstHalf = sumAbsDifference (on, reference, at, at + fade / 2);
        const double secondHalf = sumAbsDifference (on, reference, at + fade / 2, at + fade);
        EXPECT_GT (sumAbsDifference (on, reference, at + fade - 100, at + fade - 10), 0.0) << s.name;
        EXPECT_LT (secondHalf, firstHalf * 0.6) << s.name;

        // After it: exactly as if the section had never run.
        for (size_t i = at + fade + 2; i < on.left.size(); ++i)
        {
            ASSERT_EQ (on.left[i], reference.left[i]) << s.name << " at " << i - at;
            ASSERT_EQ (on.right[i], reference.right[i]) << s.name << " at " << i - at;
        }
    }
}

TEST (EngineSections, ASectionOffWhenPreparedNeverFadesIn)
{
    for (const auto& s : switches)
    {
        Rig off, reference;
        setUpSwitchRig (off, s, true);
        setUpSwitchRig (reference, s, false);
        for (Rig* r : { &off, &reference })
        {
            // The switch is off in the values the engine last saw when it is prepared again.
            r->set (s.on, 0.0f);
            r->run (sectionsBlock);
            r->engine->prepare (sectionsRate, sectionsBlock);
            r->left.clear();
            r->right.clear();
            startChord (*r);
            r->run (sectionsRate / 2);
        }

        for (size_t i = 0; i < off.left.size(); ++i)
        {
            ASSERT_EQ (off.left[i], reference.left[i]) << s.name << " at " << i;
            ASSERT_EQ (off.right[i], reference.right[i]) << s.name << " at " << i;
        }
        EXPECT_EQ (off.engine->vocoderFade.gain + off.engine->echoFade.gain + off.engine->spaceFade.gain, 2.0f) << s.name;
    }
}
