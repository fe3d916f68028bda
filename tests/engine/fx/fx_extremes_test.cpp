// Every section effect at the edges of its knobs: ten seconds of full-scale
// noise must give finite samples throughout, and after the master bus never
// more than full scale.

#include "engine/BrisancaParams.h"
#include "engine/fx/MasterBus.h"
#include "engine/fx/SpaceReverb.h"
#include "engine/fx/TapeEcho.h"

#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <string>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

enum class Section
{
    echo,
    space,
    master
};

// One row of a section's table. Rows stand in the order in which the test hands the values to that
// section, so moving a row also means changing the indices there.
struct Knob
{
    const char* name;
    float min, max, defaultValue;
};

// The sections' knobs with their ranges and defaults. The send levels start
// at full instead of their default so that the wet signal is always heard.
const Knob echoKnobs[] = {
    { "mix", 0.0f, 1.0f, 1.0f }, { "time", 0.0f, 8.0f, 6.0f }, { "feedback", 0.0f, 1.05f, 0.45f },
    { "tone", 0.0f, 1.0f, 0.55f }, { "wow", 0.0f, 1.0f, 0.25f }, { "type", 0.0f, 3.0f, 0.0f },
};
const Knob spaceKnobs[] = {
    { "mix", 0.0f, 1.0f, 1.0f }, { "size", 0.0f, 1.0f, 0.6f }, { "decay", 0.2f, 30.0f, 4.0f },
    { "damp", 0.0f, 1.0f, 0.4f }, { "type", 0.0f, 5.0f, 0.0f },
};
const Knob masterKnobs[] = {
    { "glue", 0.0f, 1.0f, 0.15f }, { "tape", 0.0f, 1.0f, 0.2f }, { "tilt", 0.0f, 1.0f, 0.5f }, { "volume", 0.0f, 2.0f, 1.0f },
};

struct Case
{
    Section section;
    int knob;  // -1: every knob at its maximum
    bool high; // the knob at its maximum (else its minimum)
    // Serves as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
};

// Turns one knob to an edge and leaves the others at their table defaults. ECHO with knob 2 high
// gives 1, 6, 1.05, 0.55, 0.25, 0; knob -1 takes the maximum of every row.
template <size_t N>
std::vector<float> valuesFor (const Knob (&knobs)[N], const Case& c)
{
    std::vector<float> v;
    for (int k = 0; k < (int) N; ++k)
        v.push_back (c.knob < 0 ? knobs[k].max : (k == c.knob ? (c.high ? knobs[k].max : knobs[k].min) : knobs[k].defaultValue));
    return v;
}

// Each knob gives a minimum and a maximum case, and each section one more with all knobs up: 13
// for echo, 11 for space and 9 for master, 33 in all.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    auto add = [&] (Section s, const char* section, const Knob* knobs, int count)
    {
        for (int k = 0; k < count; ++k)
            for (bool high : { false, true })
                cases.push_back ({ s, k, high, std::string (section) + "_" + knobs[k].name + (high ? "_max" : "_min") });
        cases.push_back ({ s, -1, true, std::string (section) + "_all_max" });
    };
    // The counts are written by hand because `add` takes a plain pointer; they must match the
    // table lengths, or knobs go untested or are read past the end.
    add (Section::echo, "echo", echoKnobs, 6);
    add (Section::space, "space", spaceKnobs, 5);
    add (Section::master, "master", masterKnobs, 4);
    return cases;
}

class FxExtremes : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (FxExtremes, FullScaleNoiseStaysFiniteAndBelowFullScale)
{
    const Case& c = GetParam();

    // Every case makes its own effects, so no tail or filter state reaches the next one.
    TapeEcho echo;
    SpaceReverb space;
    MasterBus master;
    echo.prepare (rate);
    space.prepare (rate);
    master.prepare (rate);

    TapeEcho::Params echoParams;
    SpaceReverb::Params spaceParams;
    MasterBus::Params masterParams; // defaults of the table unless this case turns a master knob
    masterParams = { masterKnobs[0].defaultValue, masterKnobs[1].defaultValue, masterKnobs[2].defaultValue,
                     masterKnobs[3].defaultValue };

    if (c.section == Section::echo)
    {
        const auto v = valuesFor (echoKnobs, c);
        // The time knob is an index into echoBeats, cut to a whole number. Its range of 0 to 8
        // therefore needs at least nine entries there.
        echoParams = TapeEcho::forSection (v[0], vell::brisanca::echoBeats[(int) v[1]], v[2], v[3], v[4], v[5], 120.0, rate);
    }
    else if (c.section == Section::space)
    {
        const auto v = valuesFor (spaceKnobs, c);
        spaceParams = SpaceReverb::forSection (v[0], v[1], v[2], v[3], v[4]);
    }
    else
    {
        const auto v = valuesFor (masterKnobs, c);
        masterParams = { v[0], v[1], v[2], v[3] };
    }

    Noise noise;
    float dryLeft[blockSize], dryRight[blockSize], left[blockSize], right[blockSize];
    // The cast applies before the division, so this is whole-number division: 441000 / 512 gives
    // 861 blocks, just under ten seconds.
    const int blocks = (int) (10.0 * rate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The section works in place on left and right, while the dry pair keeps the untouched
            // noise as its separate input.
            dryLeft[i] = left[i] = noise.next();
            dryRight[i] = right[i] = noise.next();
        }

        // A master case runs neither effect: the noise goes straight to the bus.
        if (c.section == Section::echo)
            echo.process (dryLeft, dryRight, left, right, blockSize, echoParams);
        else if (c.section == Section::space)
            space.process (dryLeft, dryRight, left, right, blockSize, spaceParams);

        // Checked ahead of the bus, so that a failure here points to the section and not to the
        // master stage.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "block " << b << " sample " << i;

        // The bus runs in every case, with its table defaults unless a master knob is under test.
        // The limit of 1 must hold even with volume at 2.
        master.process (left, right, blockSize, masterParams);
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "block " << b << " sample " << i;
            ASSERT_LE (std::abs (left[i]), 1.0f);
            ASSERT_LE (std::abs (right[i]), 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Knobs, FxExtremes, testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& info) { return info.param.name; });
