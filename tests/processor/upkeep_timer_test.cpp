// The upkeep timer's MIDI steps as a musician sees them (the learn line, a
// program change and an action in one tick), and a processor destroyed while a
// hybrid renders.

#include "amalgama/HybridFile.h"
#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/TestSounds.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

TEST (UpkeepTimer, ALearnedControllerIsReportedWithItsTargetsName)
{
    struct Case { int target; const char* name; };
    const Case cases[] = {
        { P::grain_size, "SIZE" },
        { vell::MidiMap::actionBase + 4, "USE TAKE" },
        { vell::MidiMap::actionBase + 9, "" }, // no such action: an empty name
    };

    for (const auto& c : cases)
    {
        ClockedProcessor p;
        std::vector<juce::String> status;
        p.onStatus = [&status] (const juce::String& s) { status.push_back (s); };

        const int slot = vell::MidiMap::slotOf (2, 10);
        p.midiMap->links[(size_t) slot].store (c.target + 1);
        p.midiMap->lastLearned.store (slot + 1);
        p.tick();

        ASSERT_EQ (status.size(), 1u) << c.name;
        EXPECT_EQ (status[0], "MIDI  |  " + juce::String (c.name) + "  <  CC 10, CHANNEL 2");
        EXPECT_TRUE (p.midiMap->defaultFile().existsAsFile()) << "the learn is saved";
        EXPECT_EQ (p.midiMap->lastLearned.load(), 0);

        p.tick();
        EXPECT_EQ (status.size(), 1u) << "a learn is reported once";
    }
}

TEST (UpkeepTimer, AProgramChangeAndAnActionInOneTickBothHappenTheProgramFirst)
{
    ClockedProcessor p;
    std::vector<juce::String> status;
    p.onStatus = [&status] (const juce::String& s) { status.push_back (s); };
    const auto& presets = getFactoryPresets();

    p.midiMap->pendingProgram.store (7);
    p.midiMap->pendingAction.store ((int) VellBrisancaProcessor::MidiAction::nextPreset);
    p.tick();
    ASSERT_EQ (status.size(), 2u);
    EXPECT_EQ (status[0], "MIDI  |  PROGRAM 7  |  " + presets[7].name.toUpperCase());
    EXPECT_EQ (status[1], "MIDI  |  " + presets[8].name.toUpperCase());
    EXPECT_EQ (p.getCurrentProgram(), 8);

    // RANDOM asks the editor for a roll; an unknown action does nothing.
    status.clear();
    p.midiMap->pendingAction.store ((int) VellBrisancaProcessor::MidiAction::random);
    p.tick();
    EXPECT_TRUE (p.randomRequested);
    p.midiMap->pendingAction.store (6);
    p.tick();
    EXPECT_TRUE (status.empty());
    EXPECT_EQ (p.getCurrentProgram(), 8);
}

TEST (UpkeepTimer, DestroyedWhileAHybridRendersNothingIsInstalledOrWritten)
{
    std::vector<juce::String> status;
    const int filesBefore = getMorphFolder().getNumberOfChildFiles (juce::File::findFiles);
    {
        ClockedProcessor p;
        p.onStatus = [&status] (const juce::String& s) { status.push_back (s); };

        // Two long sounds: the render is surely still running when the processor goes.
        p.applyRoot (testkit::makeTone (30.0, 44100.0, 220.0));
        p.morphSlots[1] = testkit::makeTone (30.0, 44100.0, 330.0);
        p.setMorphPoint ({ 0.3f, -0.5f }, true);
        ASSERT_TRUE (p.morphRendering.load());
        ASSERT_TRUE (vell::testkit::waitUntil ([&] { return p.morphProgress.load() > 0.0f; }));
    }
    EXPECT_TRUE (status.empty());
    EXPECT_EQ (getMorphFolder().getNumberOfChildFiles (juce::File::findFiles), filesBefore) << "the announced hybrid was never written";
}
