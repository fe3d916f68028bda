// Hosts that set state, ask for programs and save from a thread of their own:
// the call is checked at once and carried out by the message thread, a host
// reads back what it asked for meanwhile, and nothing races.

#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/StateFixtures.h"
#include "tests/Waiting.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;
using vell::testkit::ClockedProcessor;
using vell::testkit::writeToneFile;
using vell::testkit::saveOn;
using vell::testkit::treeOf;

namespace
{
void setFromHostThread (VellBrisancaProcessor& p, const juce::MemoryBlock& bytes)
{
    std::thread ([&] { p.setStateInformation (bytes.getData(), (int) bytes.getSize()); }).join();
}

void programFromHostThread (VellBrisancaProcessor& p, int index)
{
    std::thread ([&] { p.setCurrentProgram (index); }).join();
}

float storedValue (const juce::ValueTree& tree, int index)
{
    return (float) tree.getChildWithProperty ("id", specs()[(size_t) index].id).getProperty ("value");
}

void expectClose (float a, float b, int index)
{
    EXPECT_NEAR (a, b, 1.0e-5f * std::max (1.0f, std::abs (b))) << specs()[(size_t) index].id;
}

// A state made by another instance: other values, a wall sound, a name.
juce::MemoryBlock otherState (const juce::String& name, const juce::File& wall)
{
    ClockedProcessor source;
    source.setValues (vell::testkit::nonDefaultValues(), false);
    EXPECT_TRUE (source.loadRootFile (wall, false));
    source.presetName = name;
    source.midiChannel = 5;
    return saveOn (source, false);
}

// A factory preset that changes the player's rows, and one that does not.
int presetOfCategory (bool player)
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 1; i < presets.size(); ++i)
        if ((presets[i].category == "PLAYER") == player)
            return (int) i;
    return -1;
}
} // namespace

TEST (HostThreads, AStateSetFromAHostThreadIsReadBackThenTakenOverAtTheNextTick)
{
    const auto folder = vell::testkit::fixtureFolder ("host-thread-state");
    const auto wall = writeToneFile (folder.getChildFile ("Wall.wav"));
    const auto bytes = otherState ("FROM HOST", wall);

    ClockedProcessor p;
    setFromHostThread (p, bytes);

    // The parameters hold the state's values at once, as automation would set
    // them; nothing the message thread owns has changed yet; the host reads
    // back what it set.
    const auto stateValues = vell::testkit::nonDefaultValues();
    for (int i = 0; i < numParams; ++i)
        expectClose (p.rawValues[(size_t) i]->load(), stateValues[(size_t) i], i);
    EXPECT_EQ (p.presetName, "INIT");
    EXPECT_EQ (p.root, nullptr);
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_EQ (saveOn (p, true), bytes);
    EXPECT_EQ (treeOf (saveOn (p, false)).getProperty ("presetName").toString(), "FROM HOST")
        << "a save on the message thread carries the waiting state out first";

    ClockedProcessor q;
    setFromHostThread (q, bytes);
    q.tick();
    EXPECT_EQ (q.presetName, "FROM HOST");
    ASSERT_NE (q.root, nullptr);
    EXPECT_EQ (q.root->file, wall);
    EXPECT_EQ (q.midiChannel.load(), 5);
    EXPECT_EQ (liveValues (q), liveValues (p));
    EXPECT_EQ (treeOf (saveOn (q, true)).getProperty ("presetName").toString(), "FROM HOST");

    // A parameter the host moves before the tick keeps the host's value: the
    // tick takes the rest of the state over, never the parameters again, and
    // leaves no undo step leading back to the values before the state.
    ClockedProcessor moved;
    setFromHostThread (moved, bytes);
    std::thread ([&] { moved.params[0]->setValueNotifyingHost (0.25f); }).join();
    const auto hostValue = moved.rawValues[0]->load();
    ASSERT_NE (hostValue, stateValues[0]);
    moved.tick();
    EXPECT_EQ (moved.presetName, "FROM HOST");
    EXPECT_EQ (moved.rawValues[0]->load(), hostValue);
    expectClose (storedValue (treeOf (saveOn (moved, false)), 0), hostValue, 0);
    for (int i = 1; i < numParams; ++i)
        expectClose (moved.rawValues[(size_t) i]->load(), stateValues[(size_t) i], i);
    EXPECT_FALSE (moved.undoManager.canUndo());

    // Bytes a restore would refuse are refused at once: nothing waits, and the
    // host reads back the last bytes it set.
    ClockedProcessor r;
    const auto broken = juce::MemoryBlock (bytes.getData(), 6);
    setFromHostThread (r, broken);
    const auto other = vell::testkit::hostBytes ("<OTHER_SYNTH/>");
    setFromHostThread (r, other);
    EXPECT_EQ (saveOn (r, true), other);
    r.tick();
    EXPECT_EQ (r.presetName, "INIT");

    // A state set on the message thread overtakes one that still waits.
    setFromHostThread (r, bytes);
    const auto own = vell::testkit::hostBytes ("<VELL_BRISANCA presetName=\"OWN\"/>");
    r.setStateInformation (own.getData(), (int) own.getSize());
    r.tick();
    EXPECT_EQ (r.presetName, "OWN");
    EXPECT_EQ (r.root, nullptr);
}

TEST (HostThreads, ProgramsFromAHostThreadFollowTheStateBeforeThem)
{
    const auto folder = vell::testkit::fixtureFolder ("host-thread-program");
    const auto bytes = otherState ("FROM HOST", writeToneFile (folder.getChildFile ("Wall.wav")));
    const int plain = presetOfCategory (false), player = presetOfCategory (true);
    ASSERT_GE (plain, 0);
    ASSERT_GE (player, 0);
    const auto& presets = getFactoryPresets();

    // A program alone: read back at once, carried out at the tick, and the
    // state a host saves meanwhile already holds what the program will set.
    ClockedProcessor p;
    programFromHostThread (p, plain);
    EXPECT_EQ (p.getCurrentProgram(), plain);
    EXPECT_EQ (p.currentProgram.load(), 0);
    const auto waiting = treeOf (saveOn (p, true));
    EXPECT_EQ (waiting.getProperty ("presetName").toString(), presets[(size_t) plain].name);
    p.tick();
    EXPECT_EQ (p.currentProgram.load(), plain);
    EXPECT_EQ (p.presetName, presets[(size_t) plain].name);
    for (int i = 0; i < numParams; ++i)
        expectClose (storedValue (waiting, i), p.rawValues[(size_t) i]->load(), i);

    // A state, then a program that keeps the player's rows: the rows come
    // from the state, in the save made while both wait and after the tick.
    ClockedProcessor q;
    setFromHostThread (q, bytes);
    programFromHostThread (q, plain);
    const auto both = treeOf (saveOn (q, true));
    EXPECT_EQ (both.getProperty ("presetName").toString(), presets[(size_t) plain].name);
    EXPECT_EQ (both.getProperty ("root").toString(), treeOf (bytes).getProperty ("root").toString());
    q.tick();
    EXPECT_NE (q.root, nullptr) << "the state came first";
    EXPECT_EQ (q.presetName, presets[(size_t) plain].name);
    const auto stateValues = vell::testkit::nonDefaultValues();
    for (int row = firstPlayerRow; row <= lastPlayerRow; ++row)
        expectClose (q.rawValues[(size_t) row]->load(), stateValues[(size_t) row], row);
    for (int i = 0; i < numParams; ++i)
        expectClose (storedValue (both, i), q.rawValues[(size_t) i]->load(), i);

    // The last program asked for counts; one out of range is refused at once.
    ClockedProcessor r;
    programFromHostThread (r, player);
    programFromHostThread (r, plain);
    programFromHostThread (r, (int) presets.size());
    EXPECT_EQ (r.getCurrentProgram(), plain);
    r.tick();
    EXPECT_EQ (r.currentProgram.load(), plain);

    // A program asked for on the message thread comes after a state still waiting.
    ClockedProcessor s;
    setFromHostThread (s, bytes);
    s.setCurrentProgram (plain);
    EXPECT_NE (s.root, nullptr);
    EXPECT_EQ (s.presetName, presets[(size_t) plain].name);
    s.tick();
    EXPECT_EQ (s.presetName, presets[(size_t) plain].name) << "nothing is carried out twice";
}

TEST (HostThreads, AHostThreadRestoresWhileTheMessageThreadRunsItsTimerAndTheEditor)
{
    const auto folder = vell::testkit::fixtureFolder ("host-thread-race");
    const juce::MemoryBlock states[] = { otherState ("ONE", writeToneFile (folder.getChildFile ("One.wav"), 220.0)),
                                         otherState ("TWO", writeToneFile (folder.getChildFile ("Two.wav"), 330.0)) };

    VellBrisancaProcessor p;
    auto editor = std::make_unique<VellBrisancaEditor> (p);

    std::atomic<bool> done { false };
    std::atomic<int> broken { 0 };
    std::thread host ([&]
    {
        for (int round = 0; round < 200; ++round)
        {
            const auto& bytes = states[round % 2];
            p.setStateInformation (bytes.getData(), (int) bytes.getSize());
            if (round % 7 == 3)
                p.setCurrentProgram (round % p.getNumPrograms());

            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            const auto tree = treeOf (saved);
            broken += tree.hasType ("VELL_BRISANCA") && tree.getNumChildren() >= numParams ? 0 : 1;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        const auto& last = states[1];
        p.setStateInformation (last.getData(), (int) last.getSize());
        done = true;
    });

    EXPECT_TRUE (vell::testkit::pumpUntil ([&] { return done.load(); }));
    host.join();
    vell::testkit::pumpUntil ([&] { return p.presetName == "TWO"; });
    editor.reset();

    EXPECT_EQ (broken.load(), 0);
    EXPECT_EQ (p.presetName, "TWO") << "the last state set is the one that stays";
    ASSERT_NE (p.root, nullptr);
    EXPECT_EQ (p.root->file.getFileName(), "Two.wav");
}

namespace
{
// Runs `whenReached` the first time one parameter changes on a thread other
// than the message thread (or on the message thread, with `onMessageThread`),
// while the call that changed it waits.
struct ParkingListener final : juce::AudioProcessorParameter::Listener
{
    ParkingListener (juce::AudioProcessorParameter& p, std::function<void()> whenReached, bool onMessageThreadToUse = false)
        : param (p), reached (std::move (whenReached)), onMessageThread (onMessageThreadToUse)
    {
        param.addListener (this);
    }
    ~ParkingListener() override { param.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() == onMessageThread && ! parked.exchange (true))
            reached();
    }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& param;
    std::function<void()> reached;
    const bool onMessageThread;
    std::atomic<bool> parked { false };
};

// Runs `hostCall` on a thread of its own and, while that call is parked on
// its write of `param`, `meanwhile` on the message thread; then lets it go on.
void whileAHostCallIsParked (juce::AudioProcessorParameter& param, const std::function<void()>& hostCall,
                             const std::function<void()>& meanwhile)
{
    std::atomic<bool> reached { false }, done { false };
    ParkingListener park (param, [&]
    {
        reached = true;
        while (! done.load())
            std::this_thread::yield();
    });
    std::thread host (hostCall);
    while (! reached.load())
        std::this_thread::yield();
    meanwhile();
    done = true;
    host.join();
}

// How many parameters differ from `values`.
int rowsApart (VellBrisancaProcessor& p, const std::array<float, numParams>& values)
{
    int apart = 0;
    for (size_t i = 0; i < (size_t) numParams; ++i)
        apart += std::abs (p.rawValues[i]->load() - values[i]) <= 1.0e-5f * std::max (1.0f, std::abs (values[i])) ? 0 : 1;
    return apart;
}

// A state holding `values`, named `name`, with no wall sound.
juce::MemoryBlock stateOf (const std::array<float, numParams>& values, const juce::String& name)
{
    ClockedProcessor source;
    source.setValues (values, false);
    source.presetName = name;
    return saveOn (source, false);
}
} // namespace

TEST (HostThreads, AStateAfterAProgramWinsWhenTheTickFallsInsideIt)
{
    const int plain = presetOfCategory (false);
    ASSERT_GE (plain, 0);
    const auto stateValues = vell::testkit::nonDefaultValues();
    const auto bytes = stateOf (stateValues, "FROM HOST");

    // The tick runs while the host thread is setting the state's values:
    // parked on a player row, which the program leaves alone.
    ClockedProcessor p;
    programFromHostThread (p, plain);
    whileAHostCallIsParked (
        *p.params[(size_t) firstPlayerRow], [&] { p.setStateInformation (bytes.getData(), (int) bytes.getSize()); }, [&] { p.tick(); });
    p.tick();
    EXPECT_EQ (rowsApart (p, stateValues), 0);
    EXPECT_EQ (p.presetName, "FROM HOST");
}

TEST (HostThreads, AProgramThenAStateFromAHostThreadEndWithTheStateWhileTheTickRunsFree)
{
    const int plain = presetOfCategory (false), player = presetOfCategory (true);
    const std::array<float, numParams> values[] = { vell::testkit::nonDefaultValues(), defaultValues() };
    const juce::MemoryBlock states[] = { stateOf (values[0], "ONE"), stateOf (values[1], "TWO") };

    ClockedProcessor p;
    int wrong = 0;
    for (int round = 0; round < 300; ++round)
    {
        const int which = round % 2;
        std::atomic<bool> done { false };
        std::thread host ([&]
        {
            p.setCurrentProgram (round % 3 == 0 ? player : plain);
            p.setStateInformation (states[which].getData(), (int) states[which].getSize());
            done = true;
        });
        while (! done.load())
            p.tick();
        host.join();
        p.tick();
        wrong += rowsApart (p, values[which]) == 0 && p.presetName == (which == 0 ? "ONE" : "TWO") ? 0 : 1;
    }
    EXPECT_EQ (wrong, 0);
}

namespace
{
int savedProgram (const juce::MemoryBlock& state)
{
    return treeOf (state).getChildWithName ("MIDI_SETTINGS").getProperty ("program", -1);
}
} // namespace

TEST (HostThreads, AfterAStateAHostReadsTheProgramItWasSavedAtWhereverTheTickFalls)
{
    // As a plug-in wrapper restores: the host's program parameter has moved
    // (a program asked for), then the host sets the state it saved before and
    // reads the program back for that parameter. A tick may fall between.
    const int plain = presetOfCategory (false), player = presetOfCategory (true);
    ASSERT_GT (plain, 0);
    ASSERT_GT (player, 0);

    ClockedProcessor source;
    const auto atFirst = saveOn (source, false);
    source.setCurrentProgram (plain);
    const auto atPlain = saveOn (source, false);

    struct Case
    {
        const juce::MemoryBlock& state;
        int savedAt, movedTo;
        bool hostThread, tickBetween;
    };
    const Case cases[] = {
        { atFirst, 0, player, true, false },     { atFirst, 0, player, true, true },
        { atPlain, plain, player, true, false }, { atPlain, plain, player, true, true },
        { atFirst, 0, player, false, false },    { atPlain, plain, 0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "saved at " << c.savedAt << ", moved to " << c.movedTo
                                         << (c.hostThread ? ", host thread" : ", message thread")
                                         << (c.tickBetween ? ", tick between" : ""));
        ClockedProcessor p;
        if (c.hostThread)
            programFromHostThread (p, c.movedTo);
        else
            p.setCurrentProgram (c.movedTo);
        if (c.tickBetween)
            p.tick();

        if (c.hostThread)
            setFromHostThread (p, c.state);
        else
            p.setStateInformation (c.state.getData(), (int) c.state.getSize());
        EXPECT_EQ (p.getCurrentProgram(), c.savedAt);
        EXPECT_EQ (savedProgram (saveOn (p, true)), c.savedAt);

        p.tick();
        EXPECT_EQ (p.getCurrentProgram(), c.savedAt);
        EXPECT_EQ (savedProgram (saveOn (p, true)), c.savedAt);
        EXPECT_EQ (savedProgram (saveOn (p, false)), c.savedAt);
    }

    // A state saved before it held a program restores at the factory preset it names.
    auto older = treeOf (atPlain);
    older.getChildWithName ("MIDI_SETTINGS").removeProperty ("program", nullptr);
    juce::MemoryBlock olderBytes;
    juce::AudioProcessor::copyXmlToBinary (*older.createXml(), olderBytes);
    ClockedProcessor q;
    q.setCurrentProgram (player);
    q.setStateInformation (olderBytes.getData(), (int) olderBytes.getSize());
    EXPECT_EQ (q.getCurrentProgram(), plain);

    // A program asked for after a waiting state is the one a save holds meanwhile.
    ClockedProcessor r;
    setFromHostThread (r, atFirst);
    programFromHostThread (r, plain);
    EXPECT_EQ (r.getCurrentProgram(), plain);
    EXPECT_EQ (savedProgram (saveOn (r, true)), plain);
}

// A host may set a state or move its program parameter from its own thread,
// then set bytes the instrument refuses before the message thread has carried
// the first call out. That call still takes effect, and the refused bytes go
// back to the host as they came whether it saves before the tick that carries
// the call out or after; only a change made later ends the refusal.
TEST (HostThreads, ARefusedStateAfterACallThatWaitsGoesBackAsItCameWhereverTheTickFalls)
{
    const auto folder = vell::testkit::fixtureFolder ("host-thread-refused");
    const auto bytes = otherState ("FROM HOST", writeToneFile (folder.getChildFile ("Wall.wav")));
    const int plain = presetOfCategory (false);
    ASSERT_GT (plain, 0);
    const auto refused = vell::testkit::hostBytes ("<OTHER_SYNTH/>");

    const struct
    {
        const char* what;
        std::function<void (VellBrisancaProcessor&)> ask;
        juce::String name; // the preset name once the call is carried out
        bool refusedOnMessageThread;
    } cases[] = {
        { "a state", [&] (VellBrisancaProcessor& p) { setFromHostThread (p, bytes); }, "FROM HOST", false },
        { "a program", [&] (VellBrisancaProcessor& p) { programFromHostThread (p, plain); }, getFactoryPresets()[(size_t) plain].name, false },
        { "a state, refused on the message thread", [&] (VellBrisancaProcessor& p) { setFromHostThread (p, bytes); }, "FROM HOST", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockedProcessor p;
        c.ask (p);
        if (c.refusedOnMessageThread)
            p.setStateInformation (refused.getData(), (int) refused.getSize());
        else
            setFromHostThread (p, refused);
        EXPECT_EQ (saveOn (p, true), refused) << "before the tick";

        p.tick();
        EXPECT_EQ (p.presetName, c.name);
        EXPECT_EQ (saveOn (p, true), refused) << "after the tick";
        p.tick();
        EXPECT_EQ (saveOn (p, false), refused) << "on the message thread";

        std::thread ([&] { p.params[0]->setValueNotifyingHost (p.params[0]->getValue() < 0.5f ? 0.9f : 0.1f); }).join();
        p.tick();
        EXPECT_EQ (treeOf (saveOn (p, true)).getProperty ("presetName").toString(), c.name) << "changed since";
    }
}

namespace
{
// Stands in for one parameter where the MIDI map names its links, so that a
// host thread reading what a save holds (the map with the rest) runs
// `whenReached` the first time it asks for the parameter's id, and waits
// there while that runs. The map takes its own parameter back at the end.
struct ParkingMapParameter final : juce::AudioParameterFloat
{
    ParkingMapParameter (vell::MidiMap& mapToUse, int indexToUse, std::function<void()> whenReached)
        : juce::AudioParameterFloat (juce::ParameterID (mapToUse.params[(size_t) indexToUse]->getParameterID(), 1), "PARKING", 0.0f, 1.0f, 0.0f),
          map (mapToUse), index ((size_t) indexToUse), own (map.params[index]), reached (std::move (whenReached))
    {
        map.params[index] = this;
        map.links[(size_t) vell::MidiMap::slotOf (1, 20)].store (indexToUse + 1);
    }
    ~ParkingMapParameter() override { map.params[index] = own; }

    juce::String getParameterID() const override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread() && ! parked.exchange (true))
            reached();
        return own->getParameterID();
    }

    vell::MidiMap& map;
    const size_t index;
    juce::RangedAudioParameter* const own;
    std::function<void()> reached;
    mutable std::atomic<bool> parked { false };
};
} // namespace

// A host thread's refusal that comes while a program the host asked for
// waits, and the message thread carries the program out while the refusal is
// being kept: the refused bytes still go back as they came, for the program
// was asked for before them.
TEST (HostThreads, ARefusalKeptWhileAWaitingProgramIsCarriedOutGoesBackAsItCame)
{
    const int plain = presetOfCategory (false);
    ASSERT_GT (plain, 0);
    const auto refused = vell::testkit::hostBytes ("<OTHER_SYNTH/>");

    ClockedProcessor p;
    std::atomic<bool> reached { false }, ticked { false };
    const ParkingMapParameter park (*p.midiMap, 0, [&]
    {
        reached = true;
        while (! ticked.load())
            std::this_thread::yield();
    });

    programFromHostThread (p, plain);
    std::thread host ([&] { p.setStateInformation (refused.getData(), (int) refused.getSize()); });
    while (! reached.load())
        std::this_thread::yield();
    p.tick();
    ticked = true;
    host.join();
    EXPECT_EQ (p.presetName, getFactoryPresets()[(size_t) plain].name);

    EXPECT_EQ (saveOn (p, true), refused) << "before the next tick";
    p.tick();
    EXPECT_EQ (saveOn (p, true), refused) << "after the next tick";
    EXPECT_EQ (saveOn (p, false), refused) << "on the message thread";
}

namespace
{
// Two factory presets of no player category, with many rows set apart after
// a row only the first sets and after a row only the second sets. A write
// parked on one of those rows holds its parameter, and the parameter store
// tells of it only once the write goes on, so the other program leaves it
// alone meanwhile.
struct TwoPrograms
{
    int first = -1, second = -1;
    size_t onlyFirst = 0, onlySecond = 0;
};

TwoPrograms twoProgramsApart()
{
    const auto& presets = getFactoryPresets();
    const auto defaults = defaultValues();
    const auto plain = [&] (int i) { return presets[(size_t) i].category != "PLAYER" && presets[(size_t) i].category != "INIT"; };
    for (int a = 1; a < (int) presets.size(); ++a)
        for (int b = 1; b < (int) presets.size(); ++b)
        {
            if (a == b || ! plain (a) || ! plain (b))
                continue;
            const auto va = factoryPresetValues (presets[(size_t) a], defaults);
            const auto vb = factoryPresetValues (presets[(size_t) b], defaults);
            const auto firstRow = [&] (const auto& sets, const auto& leaves) -> std::optional<size_t>
            {
                for (size_t row = 0; row < va.size(); ++row)
                {
                    if (sets[row] == defaults[row] || leaves[row] != defaults[row])
                        continue;
                    int apartAfter = 0;
                    for (size_t later = row + 1; later < va.size(); ++later)
                        apartAfter += va[later] != vb[later] ? 1 : 0;
                    return apartAfter >= 8 ? std::optional<size_t> (row) : std::nullopt;
                }
                return std::nullopt;
            };
            if (const auto onlyA = firstRow (va, vb), onlyB = firstRow (vb, va); onlyA && onlyB)
                return { a, b, *onlyA, *onlyB };
        }
    return {};
}
} // namespace

// Loading a preset is one undo step, and so is a program a host thread asks
// for, whenever the parameter store writes its values into the history:
// before the tick that takes it over, after it, or while the host is still
// setting them. Undoing it gives back exactly the values before it, the
// user's last step among them.
TEST (HostThreads, AProgramFromAHostThreadIsOneUndoStepWhateverTheTimersDo)
{
    const auto& presets = getFactoryPresets();
    const auto snow = std::find_if (presets.begin(), presets.end(), [] (const auto& preset) { return preset.name == "First Snow"; });
    ASSERT_NE (snow, presets.end());
    const int program = (int) std::distance (presets.begin(), snow);
    const auto spray = (size_t) P::spray;

    enum class Store { beforeTheTick, atTheTick, whileTheHostSetsThem };
    for (const auto store : { Store::beforeTheTick, Store::atTheTick, Store::whileTheHostSetsThem })
    {
        SCOPED_TRACE ((int) store);
        ClockedProcessor p;
        p.recordParameterChanges();
        p.undoManager.beginNewTransaction ("Spray");
        p.setPlainValue ((int) spray, 0.61f);
        p.recordParameterChanges();
        std::array<float, numParams> before {};
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = p.rawValues[i]->load();

        if (store == Store::whileTheHostSetsThem) // parked on Spray, which the program sets after the first rows it changes
            whileAHostCallIsParked (*p.params[spray], [&] { p.setCurrentProgram (program); }, [&] { p.recordParameterChanges(); });
        else
            programFromHostThread (p, program);

        if (store != Store::atTheTick)
            p.recordParameterChanges(); // the store's own timer came first
        p.tick();
        p.tick();

        EXPECT_EQ (p.presetName, snow->name);
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Preset " + snow->name);
        p.undoManager.undo();
        EXPECT_EQ (rowsApart (p, before), 0);
        expectClose (p.rawValues[spray]->load(), 0.61f, (int) spray);
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Spray");
    }
}

// A program picked in the preset menu and one a host thread asks for at the
// same moment, their values written in turn: the name, the number and every
// value end as one program's, the one carried out last. The host's request,
// met by the menu's while it set its values, is carried out after it; asked
// for and set before the pick, it comes first.
TEST (HostThreads, ProgramsFromTheMenuAndAHostThreadAtOnceEndAsOneProgram)
{
    const auto two = twoProgramsApart();
    ASSERT_GE (two.first, 0);
    const auto& presets = getFactoryPresets();
    const auto menu = two.first, host = two.second;
    const std::array<float, numParams> valuesOf[] = { factoryPresetValues (presets[(size_t) menu], defaultValues()),
                                                      factoryPresetValues (presets[(size_t) host], defaultValues()) };

    enum class Meet { hostParkedWhileMenuLoads, menuParkedWhileHostLoads, hostBeforeMenu };
    for (const auto meet : { Meet::hostParkedWhileMenuLoads, Meet::menuParkedWhileHostLoads, Meet::hostBeforeMenu })
    {
        SCOPED_TRACE ((int) meet);
        ClockedProcessor p;
        if (meet == Meet::hostParkedWhileMenuLoads)
            whileAHostCallIsParked (*p.params[two.onlySecond], [&] { p.setCurrentProgram (host); }, [&] { p.loadFactoryPreset (menu, true); });
        else if (meet == Meet::menuParkedWhileHostLoads)
        {
            ParkingListener park (*p.params[two.onlyFirst], [&] { programFromHostThread (p, host); }, true);
            p.loadFactoryPreset (menu, true);
        }
        else
        {
            programFromHostThread (p, host);
            p.loadFactoryPreset (menu, true);
        }
        p.tick();
        p.tick();

        const int last = meet == Meet::hostBeforeMenu ? menu : host;
        EXPECT_EQ (p.presetName, presets[(size_t) last].name);
        EXPECT_EQ (p.currentProgram.load(), last);
        EXPECT_EQ (rowsApart (p, valuesOf[last == menu ? 0 : 1]), 0);
        const auto saved = treeOf (saveOn (p, true));
        EXPECT_EQ (saved.getProperty ("presetName").toString(), presets[(size_t) last].name);
        for (int i = 0; i < numParams; ++i)
            expectClose (storedValue (saved, i), p.rawValues[(size_t) i]->load(), i);
    }
}
