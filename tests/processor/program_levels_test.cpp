// Factory programs measured as the program levels bench measures them (the
// reference phrase of tests/ProgramLevels.h, shortened): what reaches the
// output from a sound with a DC fault.

#include "tests/FxTestSignals.h"
#include "tests/ProgramLevels.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::testkit::ProgramRender;
using vell::testkit::renderProgram;

namespace
{
constexpr double soundRate = 44100.0;

int programNamed (const char* name)
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    ADD_FAILURE() << "no program " << name;
    return 0;
}

// White noise bursts (0.2 s on, 0.3 s off) on a DC offset of 0.01 throughout,
// 3 s: a recording with a DC fault, whose DC grains and voices add up.
RootSamplePtr noiseBurstsOnDc()
{
    juce::Random random (50);
    std::vector<float> v ((size_t) (3.0 * soundRate));
    for (size_t i = 0; i < v.size(); ++i)
    {
        const bool burst = std::fmod ((double) i / soundRate, 0.5) < 0.2;
        v[i] = 0.01f + (burst ? 0.4f * (2.0f * random.nextFloat() - 1.0f) : 0.0f);
    }
    return testkit::makeSound (std::move (v));
}

} // namespace

// The programs that left the most DC at the output (grains and voices add the
// sound's DC up, up to six times over) leave none once the output has settled:
// at most 0.002 over every second after the first.
TEST (ProgramLevels, ASoundsDcNeverReachesTheOutput)
{
    const auto sound = noiseBurstsOnDc();
    for (const char* name : { "Midnight Loom", "Lantern Procession", "Lumbre", "Ceniza", "Ritual", "Jet Over Water" })
    {
        const auto render = renderProgram (programNamed (name), sound, std::nullopt, 4.0);
        const auto second = (size_t) ProgramRender::rate;
        for (size_t from = second; from + second <= render.left.size(); from += second / 2)
        {
            EXPECT_LE (std::abs (vell::fxtest::dcLevel (render.left, from, from + second)), 0.002) << name << " at " << from;
            EXPECT_LE (std::abs (vell::fxtest::dcLevel (render.right, from, from + second)), 0.002) << name << " at " << from;
        }
    }
}
