// Construction, buses, the MIDI map file across processor lives, and a
// create-play-destroy loop.
#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"

#include <gtest/gtest.h>

using vell::brisanca::P;

namespace
{
// An input of nullopt gives a layout with no input bus at all. That is a different request from
// CS::disabled(), which adds a bus with zero channels; BusLayouts tests both.
juce::AudioProcessor::BusesLayout layout (std::optional<juce::AudioChannelSet> input, juce::AudioChannelSet output)
{
    juce::AudioProcessor::BusesLayout l;
    if (input)
        l.inputBuses.add (*input);
    l.outputBuses.add (output);
    return l;
}
} // namespace

TEST (ProcessorLifecycle, FreshProcessor)
{
    VellBrisancaProcessor p;
    EXPECT_EQ (p.getName(), "VELL BRISANCA");
    EXPECT_EQ (p.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.presetName, "INIT");
    EXPECT_EQ (p.currentProgram, 0);
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_TRUE (p.programChange.load());
    EXPECT_EQ (p.morphProgress.load(), 1.0f);
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.0f, -0.82f));
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.maxBlock, 512);
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_EQ (p.getTimerInterval(), 33);
    EXPECT_EQ (p.morphPool.getNumThreads(), 1);
    EXPECT_EQ (p.shore.pool.getNumThreads(), 2);
    EXPECT_EQ (p.valueTreeState.state.getType().toString(), "VELL_BRISANCA");

    EXPECT_EQ (p.getBus (true, 0)->getName(), "Capture In");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);

    // No shore folder on this machine: the shore listens to nothing.
    EXPECT_TRUE (p.shoreFolder.isEmpty());
    EXPECT_TRUE (p.shore.done.load());

    // Declared after the processor, so the editor is destroyed first; a JUCE editor must not
    // outlive its processor.
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (p.createEditor());
    EXPECT_NE (editor, nullptr);
}

// Lists the paths under the home folder before and after one processor's whole life, destructor
// included, so an entry created, removed or renamed there makes the two lists differ.
TEST (ProcessorLifecycle, ConstructionWritesNoUserFiles)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto listing = [&home]
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getFullPathName());
        // Directory iteration promises no order, so two listings of the same tree compare equal
        // only once sorted.
        paths.sort (false);
        return paths;
    };

    const auto before = listing();
    {
        VellBrisancaProcessor p;
        p.prepareToPlay (44100.0, 512);
    }
    EXPECT_EQ (listing(), before);
}

// A rate of 0 leaves 44100 Hz in force, and a block of 16 is raised to 32. The input buffer must
// follow the raised size, not the requested one.
TEST (ProcessorLifecycle, PrepareClampsRateAndBlock)
{
    VellBrisancaProcessor p;
    p.prepareToPlay (0.0, 16);
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.maxBlock, 32);
    EXPECT_EQ (p.inputBuffer.getNumChannels(), 2);
    EXPECT_EQ (p.inputBuffer.getNumSamples(), 32);
}

TEST (ProcessorLifecycle, BusLayouts)
{
    using CS = juce::AudioChannelSet;
    VellBrisancaProcessor p;
    struct Case
    {
        std::optional<CS> input;
        CS output;
        bool accepted;
    };
    // The output must be stereo. The input is optional and may be mono or stereo, so a disabled
    // input and a missing one both pass, while 5.1 on either side fails.
    const Case cases[] = {
        { CS::stereo(), CS::stereo(), true },
        { CS::mono(), CS::stereo(), true },
        { CS::disabled(), CS::stereo(), true },
        { std::nullopt, CS::stereo(), true },
        { CS::create5point1(), CS::stereo(), false },
        { CS::stereo(), CS::mono(), false },
        { CS::stereo(), CS::create5point1(), false },
        { std::nullopt, CS::disabled(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layout (c.input, c.output)), c.accepted)
            << (c.input ? c.input->getDescription() : juce::String ("none")) << " -> " << c.output.getDescription();
}

TEST (ProcessorLifecycle, ValuesAndTargets)
{
    VellBrisancaProcessor p;
    for (int i = 0; i < vell::brisanca::numParams; ++i)
    {
        const auto& row = vell::brisanca::specs()[(size_t) i];
        ASSERT_NE (p.params[(size_t) i], nullptr);
        EXPECT_EQ (p.params[(size_t) i]->getParameterID(), row.id);
        EXPECT_EQ (p.params[(size_t) i]->getVersionHint(), 1);
        EXPECT_EQ (p.getParameters()[i], p.params[(size_t) i]) << "host index follows the table";
        EXPECT_EQ (p.snapshot[(size_t) i], row.defaultValue);
    }

    // A target is one integer: a value such as P::position indexes the parameter table, while
    // 100002 lies far beyond it and names a command. Values that belong to neither, -1 included,
    // give an empty text.
    EXPECT_EQ (p.describeMidiTarget (100002), "NEXT PRESET");
    EXPECT_EQ (p.describeMidiTarget (P::position), vell::brisanca::specs()[P::position].name.toUpperCase());
    for (int t : { -1, 178, 99999, 100006, 200000 })
        EXPECT_TRUE (p.describeMidiTarget (t).isEmpty()) << t;

    // setValues moves only what differs, and opens a fresh undo step when asked.
    auto values = vell::brisanca::defaultValues();
    p.undoManager.beginNewTransaction ("earlier");
    p.setValues (values, true);
    EXPECT_FALSE (p.undoManager.canUndo());

    values[P::position] = 0.75f;
    p.setValues (values, true);
    EXPECT_NEAR (p.rawValues[P::position]->load(), 0.75f, 1.0e-6f);
}

TEST (ProcessorLifecycle, LearnedLinkSurvivesANewProcessor)
{
    // The probe serves only to find the default map path. Deleting the file first keeps links
    // saved by an earlier run from satisfying the checks below.
    vell::MidiMap probe ({});
    probe.defaultFile().deleteFile();

    {
        VellBrisancaProcessor p;
        p.prepareToPlay (44100.0, 256);
        // Arms learning: the controller event in the next processBlock, CC 74 on channel 4,
        // becomes the link to grain_size.
        p.midiMap->learnTarget = P::grain_size;
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (4, 74, 10), 3);
        p.processBlock (buffer, midi);
        p.timerCallback(); // saves "MIDI Map.xml"
    }

    // The first processor is gone and this one is never prepared or ticked, so the link must come
    // from the file read at construction.
    VellBrisancaProcessor q;
    const auto links = q.midiMap->getLinks();
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].channel, 4);
    EXPECT_EQ (links[0].cc, 74);
    EXPECT_EQ (links[0].target, (int) P::grain_size);
}

TEST (ProcessorLifecycle, ADeeplyNestedMapIsMovedAsideAtConstruction)
{
    vell::MidiMap probe ({});
    const auto file = probe.defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // 40,000 levels: enough to overflow the stack of a recursive parser.
    ASSERT_TRUE (file.replaceWithText ("<MIDI_MAP>" + juce::String::repeatedString ("<a>", 40000)
                                       + juce::String::repeatedString ("</a>", 40000) + "</MIDI_MAP>"));

    {
        VellBrisancaProcessor p;
        EXPECT_TRUE (p.midiMap->getLinks().empty());
    }
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (file.getSiblingFile ("MIDI Map.xml.bad").existsAsFile());

    VellBrisancaProcessor again; // the next start finds no map and no trap
    EXPECT_TRUE (again.midiMap->getLinks().empty());
}

TEST (ProcessorLifecycle, CreatePlayDestroyLoop)
{
    // A short harmonic sound in the wall, so the notes play grains.
    juce::AudioBuffer<float> tone (1, 44100);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f) + 0.2f * std::sin ((float) i * 0.13f));
    const auto sound = vell::brisanca::makeRoot (tone, tone.getNumSamples(), 44100.0, "tone", {});
    ASSERT_NE (sound, nullptr);

    for (int round = 0; round < 100; ++round)
    {
        auto p = std::make_unique<VellBrisancaProcessor>();
        p->root = sound; // the preparation hands the wall sound to the engine
        p->prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        bool heard = false;
        // Runs while the block starts before sample 441000: block 861 starts at 440832 and is the
        // last, so each round plays 862 blocks, about 10 seconds.
        for (int block = 0; block * 512 < 10 * 44100; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // A note starts every 20 blocks (about 232 ms) and is released 10 blocks later. Since
            // block % 24 is 0, 20, 16, 12, 8, 4 at those blocks, the notes go 48, 68, 64, 60, 56,
            // 52 and then repeat.
            if (block % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, 0.9f), 7);
            if (block % 20 == 10)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
            p->processBlock (buffer, midi);
            // The processor must empty the buffer it was given: it declares that it produces no
            // MIDI, and leftover events would be its output.
            ASSERT_TRUE (midi.isEmpty());
            heard = heard || buffer.getMagnitude (0, 512) > 1.0e-4f;
        }
        // The buffer still holds the last block. A NaN or infinity that enters a feedback path
        // tends to stay there, so it would still show after 10 seconds.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        EXPECT_TRUE (heard) << "the notes should sound";
    }
}

TEST (ProcessorLifecycle, TimerPublishesTempoAnalysesAndFreesOldOnesAfter2000Ms)
{
    VellBrisancaProcessor p;
    p.upkeep (10000);
    ASSERT_NE (p.warpInfo, nullptr);
    EXPECT_EQ (p.engine.warp.load(), p.warpInfo.get());
    EXPECT_EQ (p.warpInfo->beats, 0.0); // no wall sound
    const auto* first = p.warpInfo.get();

    // A new wall sound gets a new analysis; the old one stays for the audio thread.
    ++p.rootVersion;
    // The version bump alone asks for a new analysis, as root has not changed. The old one retires
    // at 11000, so it is 2000 ms old at 13000 and 2001 ms old at 13001. Passing the time in lets
    // the test cross that limit without waiting.
    p.upkeep (11000);
    EXPECT_EQ (p.engine.warp.load(), p.warpInfo.get());
    ASSERT_EQ (p.retiredWarps.size(), 1u);
    EXPECT_TRUE (p.retiredWarps.holds (first));

    // Replaced more than 2000 ms ago goes; exactly 2000 ms stays.
    p.upkeep (13000);
    EXPECT_EQ (p.retiredWarps.size(), 1u);
    p.upkeep (13001);
    EXPECT_TRUE (p.retiredWarps.empty());
    EXPECT_EQ (p.engine.warp.load(), p.warpInfo.get());
}
