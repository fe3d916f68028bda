// The built VST3 in a host that speaks to it through the SDK's interfaces
// alone, with streams that read as hosts' own do: the instrument restores
// every byte a host's reads give, whatever they answer, and a state it
// refuses goes back to the host as it came, however soon or late the host asks.

#include "engine/BrisancaParams.h"
#include "processor/FactoryPresets.h"
#include "processor/HostStateDecoding.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/StandaloneApp.h"
#include "tests/StartedProgram.h"
#include "tests/Vst3Chunks.h"
#include "tests/Vst3SdkHost.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <thread>

namespace
{
// Set in the environment of a test's own runs, each in a process of its own:
// the row of the test's table that run takes.
const char* const sdkHostRow = "VELL_VST3_SDK_HOST_ROW";

juce::File vst3Bundle()
{
    return vell::testkit::builtArtefacts().getChildFile ("VST3/VELL BRISANCA.vst3");
}

// The row this process runs; in the test's first process, -1 once every row
// has run in a process of its own with a time limit, so that a restore that
// reads outside its bytes or hangs takes that process down and not the tests.
int rowToRun (int rows)
{
    if (const auto* row = std::getenv (sdkHostRow))
        return std::atoi (row);

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    for (int row = 0; row < rows; ++row)
    {
        SCOPED_TRACE (row);
        const auto log = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile (juce::String (test->name()) + "-" + juce::String (row) + ".log");
        const int output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE (output, 0);
        vell::testkit::Started child ({ vell::testkit::thisProgram(),
                                        std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name() },
                                      { std::string (sdkHostRow) + "=" + std::to_string (row) }, output);
        close (output);
        EXPECT_EQ (child.wait (2.0 * vell::testkit::hangWatchdogSeconds), 0) << log.loadFileAsString();
    }
    return -1;
}

// The state a fresh component's instrument saves, as XML.
std::unique_ptr<juce::XmlElement> freshState (vell::testkit::Vst3Module& module)
{
    const auto component = module.createComponent();
    if (component == nullptr)
        return {};
    const auto state = vell::testkit::instrumentStateIn (vell::testkit::stateOf (*component));
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

// The chunk of a state named `name` with the bypass on, as a host would hand it.
juce::MemoryBlock chunkNamed (const juce::XmlElement& state, const juce::String& name)
{
    auto named = state;
    named.setAttribute ("presetName", name);
    // A space the instrument does not write tells its own save from these bytes.
    return vell::testkit::vst3Chunk (vell::testkit::instrumentStateOf (named, 1), vell::testkit::privateDataWithBypass (true));
}

// What a fresh component saves once its instrument has taken `chunk` over.
juce::MemoryBlock savedAfterRestoring (vell::testkit::Vst3Module& module, const juce::MemoryBlock& chunk)
{
    const auto component = module.createComponent();
    vell::testkit::HostStream in (chunk);
    if (component == nullptr || component->setState (&in) != Steinberg::kResultOk)
        return {};
    // Until the message thread takes a state over, the host gets its bytes back.
    juce::MemoryBlock saved;
    vell::testkit::waitUntil ([&]
    {
        saved = vell::testkit::stateOf (*component);
        return saved != chunk;
    });
    return saved;
}

// A chunk of `size` bytes with the bypass on that the instrument saves back
// byte for byte: its own save of a state named to take that size.
juce::MemoryBlock ownChunkOfSize (vell::testkit::Vst3Module& module, const juce::XmlElement& state, size_t size)
{
    const auto shortest = savedAfterRestoring (module, chunkNamed (state, "STREAMED"));
    if (shortest.isEmpty() || shortest.getSize() > size)
        return {};
    return savedAfterRestoring (module, chunkNamed (state, "STREAMED" + juce::String::repeatedString ("S", (int) (size - shortest.getSize()))));
}

// The size of the instrument's own chunk whose state is the largest it takes.
size_t largestChunkSize (vell::testkit::Vst3Module& module, const juce::XmlElement& state)
{
    const auto shortest = savedAfterRestoring (module, chunkNamed (state, "STREAMED"));
    return (size_t) vell::brisanca::maxHostStateBytes + shortest.getSize() - vell::testkit::instrumentStateIn (shortest).getSize();
}

// The bytes the framework reads from a stream that holds `held`: as many as
// the stream says it has when it says so believably (it asks for that many),
// and all of them otherwise.
juce::MemoryBlock bytesToTheStatedSize (const juce::MemoryBlock& held, const vell::testkit::StreamHabit& habit)
{
    const auto stated = (juce::int64) held.getSize() + habit.claimsOver;
    if (habit.sizeable && stated > 0 && stated < (juce::int64) held.getSize())
        return { held.getData(), (size_t) stated };
    return held;
}

// What a fresh component saves after restoring `bytes` from a stream that
// gives them all at the first read.
juce::MemoryBlock savedAfterPlainRestore (vell::testkit::Vst3Module& module, const juce::MemoryBlock& bytes)
{
    const auto component = module.createComponent();
    vell::testkit::HostStream in (bytes);
    if (component == nullptr || component->setState (&in) != Steinberg::kResultOk)
        return {};
    return vell::testkit::stateOf (*component);
}

// A new component and its controller, connected as a host pairs them, until this goes.
struct HostedPair
{
    explicit HostedPair (vell::testkit::Vst3Module& module)
        : component (module.createComponent()),
          controller (component != nullptr ? module.createController (*component) : nullptr),
          pair (controller != nullptr ? std::make_unique<vell::testkit::ConnectedPair> (*component, *controller) : nullptr)
    {
    }

    bool connected() const { return pair != nullptr && pair->connected; }

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    std::unique_ptr<vell::testkit::ConnectedPair> pair;
};

// The most memory this process has held, in bytes.
juce::int64 peakMemory()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (juce::int64) usage.ru_maxrss * 1024;
}
} // namespace

// A host's reads may give fewer bytes than asked, answering "false" to such a
// read or not, and a stream may claim a size other than the bytes it holds.
// The state comes back exactly: the instrument's whole state and the bypass,
// or, from a stream that holds more than it says, what the framework itself
// makes of the bytes up to that size.
TEST (Vst3SdkHost, EveryByteAHostStreamGivesIsRestored)
{
    constexpr int tooLargeToBelieve = 200 * 1024 * 1024;
    const vell::testkit::StreamHabit habits[] = {
        { "sizeable, answers false to a short read", true, 0, 0, true },
        { "not sizeable, answers false to a short read", false, 0, 0, true },
        { "sizeable, gives at most 1,000 bytes a read", true, 0, 1000, false },
        { "not sizeable, gives at most 1,000 bytes a read", false, 0, 1000, false },
        { "sizeable, claims 1,000 bytes more than it holds, answers false to a short read", true, 1000, 0, true },
        { "sizeable, claims 1,000 bytes fewer than it holds, answers false to a short read", true, -1000, 0, true },
        { "sizeable, claims a size past what is believed, answers false to a short read", true, tooLargeToBelieve, 0, true },
    };
    const int row = rowToRun ((int) std::size (habits));
    if (row < 0)
        return;
    const auto& habit = habits[row];
    SCOPED_TRACE (habit.what);

    vell::testkit::Vst3Module module (vst3Bundle());
    const auto state = freshState (module);
    ASSERT_NE (state, nullptr);

    // A state of 7 KB, which 4 KB reads leave a short read at its end, and
    // one of two whole 4 KB blocks, whose last read gives nothing.
    for (const size_t size : { 7 * 1024 + 7, 2 * 4096 })
    {
        SCOPED_TRACE (size);
        const auto chunk = ownChunkOfSize (module, *state, size);
        ASSERT_EQ (chunk.getSize(), size);

        const auto component = module.createComponent();
        ASSERT_NE (component, nullptr);
        vell::testkit::HostStream in (chunk, habit);
        EXPECT_EQ (component->setState (&in), Steinberg::kResultOk);
        const auto saved = vell::testkit::stateOf (*component);
        const auto expected = savedAfterPlainRestore (module, bytesToTheStatedSize (chunk, habit));
        ASSERT_FALSE (expected.isEmpty());
        EXPECT_TRUE (saved == expected) << "saved " << saved.getSize() << " bytes for " << expected.getSize();
    }
}

// A stream that says what size it has is read to that size and no further,
// as the framework reads it (one read that asks for the size): reads that
// never move on, that say they gave all they were asked for past the end, or
// bytes past the size give the chunk of that size back exactly, also the
// chunk of the largest state the instrument takes.
TEST (Vst3SdkHost, AStreamIsReadToTheSizeItStatesAndNoFurther)
{
    constexpr int junk = 64;
    const vell::testkit::StreamHabit habits[] = {
        { "reads never move on", true, 0, 0, false, true, false },
        { "reads say they gave all they were asked for", true, 0, 0, false, false, true },
        { "holds 64 bytes past its size", true, -junk, 0, false },
        { "holds 64 bytes past its size, gives at most 1,000 bytes a read", true, -junk, 1000, false },
        { "holds 64 bytes past its size, answers false to a short read", true, -junk, 0, true },
    };
    const int row = rowToRun ((int) std::size (habits));
    if (row < 0)
        return;
    const auto& habit = habits[row];
    SCOPED_TRACE (habit.what);

    vell::testkit::Vst3Module module (vst3Bundle());
    const auto state = freshState (module);
    ASSERT_NE (state, nullptr);

    for (const size_t size : { (size_t) 7 * 1024 + 7, largestChunkSize (module, *state) })
    {
        SCOPED_TRACE (size);
        const auto chunk = ownChunkOfSize (module, *state, size);
        ASSERT_EQ (chunk.getSize(), size);
        auto held = chunk;
        if (habit.claimsOver < 0)
            held.append (juce::String::repeatedString ("J", -(int) habit.claimsOver).toRawUTF8(), (size_t) -habit.claimsOver);

        const auto component = module.createComponent();
        ASSERT_NE (component, nullptr);
        vell::testkit::HostStream in (held, habit);
        EXPECT_EQ (component->setState (&in), Steinberg::kResultOk);
        const auto saved = vell::testkit::stateOf (*component);
        EXPECT_TRUE (saved == chunk) << "saved " << saved.getSize() << " bytes for " << chunk.getSize();
    }
}

// A stream without a size the framework believes is read no further than the
// largest chunk of the instrument's, then refused as too large at once and in
// bounded memory: the instrument keeps what it held, and that is what the host
// saves next. One that holds that largest chunk restores it exactly.
TEST (Vst3SdkHost, AStreamWithoutASizeIsReadNoFurtherThanTheLargestState)
{
    constexpr juce::int64 tooLargeToBelieve = 200 * 1024 * 1024;
    const vell::testkit::StreamHabit habits[] = {
        { "not sizeable, reads never move on", false, 0, 0, false, true, false },
        { "not sizeable, reads say they gave all they were asked for", false, 0, 0, false, false, true },
        { "claims a size past what is believed, reads never move on", true, tooLargeToBelieve, 0, false, true, false },
    };
    const int row = rowToRun ((int) std::size (habits));
    if (row < 0)
        return;
    const auto& habit = habits[row];
    SCOPED_TRACE (habit.what);

    vell::testkit::Vst3Module module (vst3Bundle());
    const auto state = freshState (module);
    ASSERT_NE (state, nullptr);
    const auto largest = ownChunkOfSize (module, *state, largestChunkSize (module, *state));
    ASSERT_FALSE (largest.isEmpty());

    {
        const auto component = module.createComponent();
        ASSERT_NE (component, nullptr);
        vell::testkit::HostStream in (largest, { "not sizeable", false });
        EXPECT_EQ (component->setState (&in), Steinberg::kResultOk);
        EXPECT_TRUE (vell::testkit::stateOf (*component) == largest);
    }

    const auto component = module.createComponent();
    ASSERT_NE (component, nullptr);
    const auto before = vell::testkit::stateOf (*component);
    vell::testkit::HostStream in (ownChunkOfSize (module, *state, 7 * 1024 + 7), habit);
    const auto memoryBefore = peakMemory();
    EXPECT_EQ (component->setState (&in), Steinberg::kResultOk);
    EXPECT_LT (peakMemory() - memoryBefore, (juce::int64) 64 * 1024 * 1024);
    const auto saved = vell::testkit::stateOf (*component);
    EXPECT_TRUE (saved == before) << "saved " << saved.getSize() << " bytes for " << before.getSize();
}

// A host may set a state from its own thread and, before the message thread
// has taken it over, one the instrument refuses. What was set first holds,
// and the refused state goes back to the host as it came, whether the host
// asks before the message thread takes the first over or after.
TEST (Vst3SdkHost, ARefusedStateComesBackAsItCameWhileAnEarlierOneIsTakenOver)
{
    if (rowToRun (1) < 0)
        return;

    vell::testkit::Vst3Module module (vst3Bundle());
    const auto state = freshState (module);
    ASSERT_NE (state, nullptr);
    const auto earlier = chunkNamed (*state, "SET FIRST");
    // Cut short, the text is refused; the framework reads no private data from it.
    const juce::MemoryBlock refused (earlier.getData(), 4096);
    const auto handedBack = vell::testkit::vst3Chunk (refused, vell::testkit::privateDataWithBypass (true));

    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE (run);
        const auto component = module.createComponent();
        ASSERT_NE (component, nullptr);
        vell::testkit::HostStream first (earlier), second (refused);
        ASSERT_EQ (component->setState (&first), Steinberg::kResultOk);
        ASSERT_EQ (component->setState (&second), Steinberg::kResultOk);

        // Asked at once and then over the message thread's next ticks.
        for (int ask = 0; ask < 8; ++ask)
        {
            const auto saved = vell::testkit::stateOf (*component);
            EXPECT_TRUE (saved == handedBack) << "asked " << ask << ": " << saved.getSize() << " bytes for " << handedBack.getSize();
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        }
    }
}

// A host may move the program and then set a state from its own thread, in
// turn, while the instrument's message thread (the module's own, in this host)
// carries out the program asked for before. The state set last holds, and
// nothing the message thread does meanwhile touches what the framework writes
// as the host sets a state: under a thread checker no race is found.
TEST (Vst3SdkHost, ProgramsAndStatesFromAHostThreadMeetTheMessageThreadWithoutARace)
{
    if (rowToRun (1) < 0)
        return;

    vell::testkit::Vst3Module module (vst3Bundle());
    const auto state = freshState (module);
    ASSERT_NE (state, nullptr);
    // A long name makes a state the host thread takes a while to set.
    const auto name = "SET LAST " + juce::String::repeatedString ("S", 256 * 1024);
    const auto chunk = chunkNamed (*state, name);

    const HostedPair hosted (module);
    ASSERT_TRUE (hosted.connected());
    const auto& component = hosted.component;
    const auto& controller = hosted.controller;
    const auto [program, steps] = vell::testkit::programParameter (*controller);
    ASSERT_NE (program, Steinberg::Vst::kNoParamId);
    ASSERT_GE (steps, 2);

    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE (round);
        controller->setParamNormalized (program, (double) (1 + round % 2) / (double) steps);
        vell::testkit::HostStream in (chunk);
        ASSERT_EQ (component->setState (&in), Steinberg::kResultOk);
        // Taken over by the message thread, the state comes back as the instrument writes it.
        ASSERT_TRUE (vell::testkit::waitUntil ([&] { return vell::testkit::stateOf (*component) != chunk; }));
    }

    const auto saved = vell::testkit::instrumentStateIn (vell::testkit::stateOf (*component));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
}

namespace
{
// The plain value of every parameter a state's XML holds, by id.
std::map<juce::String, double> valuesIn (const juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}
} // namespace

// A host reopening a session does, all on its own thread: it moves the
// program parameter to the session's program, sets the saved chunk on the
// component and on the controller, then runs blocks, handing back in every
// value process() reports as the instrument's. The chunk's values stand, with
// the edits made to the program before it was saved, and they are what the
// instrument saves.
TEST (Vst3SdkHost, ASessionReopenedAfterItsProgramKeepsTheEditsItWasSavedWith)
{
    if (rowToRun (1) < 0)
        return;
    using namespace vell::brisanca;

    const auto& presets = getFactoryPresets();
    const auto snow = std::find_if (presets.begin(), presets.end(), [] (const auto& preset) { return preset.name == "First Snow"; });
    ASSERT_NE (snow, presets.end());
    const int program = (int) std::distance (presets.begin(), snow);

    vell::testkit::Vst3Module module (vst3Bundle());
    auto state = freshState (module);
    ASSERT_NE (state, nullptr);

    // The program's values, with Spray and Loose edited and Size moved too.
    auto values = factoryPresetValues (*snow, defaultValues());
    values[(size_t) P::spray] = 0.3125f;
    values[(size_t) P::grain_loose] = 0.3125f;
    values[(size_t) P::grain_size] = 31.6f;
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        for (size_t i = 0; i < values.size(); ++i)
            if (param->getStringAttribute ("id") == specs()[i].id)
                param->setAttribute ("value", values[i]);
    state->setAttribute ("presetName", snow->name);
    state->getChildByName ("MIDI_SETTINGS")->setAttribute ("program", program);
    const auto chunk = vell::testkit::vst3Chunk (vell::testkit::instrumentStateOf (*state, 0), vell::testkit::privateDataWithBypass (false));
    const auto expected = valuesIn (*state);

    const HostedPair hosted (module);
    ASSERT_TRUE (hosted.connected());
    const auto& component = hosted.component;
    const auto& controller = hosted.controller;
    const auto [programId, steps] = vell::testkit::programParameter (*controller);
    ASSERT_NE (programId, Steinberg::Vst::kNoParamId);

    controller->setParamNormalized (programId, (double) program / (double) steps);
    vell::testkit::HostStream in (chunk);
    ASSERT_EQ (component->setState (&in), Steinberg::kResultOk);
    vell::testkit::HostStream again (chunk);
    controller->setComponentState (&again);

    // The host hands back what each block reported, until the message thread
    // has taken the state over and a few blocks after.
    vell::testkit::ProcessingComponent running (*component);
    ASSERT_TRUE (running.ready);
    vell::testkit::ParameterChanges reported;
    std::map<Steinberg::Vst::ParamID, double> everReported;
    const auto runBlocks = [&] (int count)
    {
        for (int block = 0; block < count; ++block)
        {
            reported = running.process (std::move (reported));
            for (const auto& [id, value] : reported.lastValues())
                everReported[id] = value;
        }
    };
    runBlocks (4);
    ASSERT_TRUE (vell::testkit::waitUntil ([&] { return vell::testkit::stateOf (*component) != chunk; }));
    runBlocks (4);

    const auto saved = vell::testkit::instrumentStateIn (vell::testkit::stateOf (*component));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), snow->name);
    const auto held = valuesIn (*xml);
    for (const auto& row : specs())
        EXPECT_NEAR (held.at (row.id), expected.at (row.id), 1.0e-4 * std::max (1.0, std::abs (expected.at (row.id)))) << row.id;

    // Nothing the host heard from process() says otherwise (the framework
    // names a parameter to the host by its id's hash).
    const VellBrisancaProcessor ranges;
    for (size_t i = 0; i < specs().size(); ++i)
    {
        const auto& row = specs()[i];
        const auto heard = everReported.find ((Steinberg::Vst::ParamID) row.id.hashCode() & 0x7fffffff);
        if (heard != everReported.end())
            EXPECT_NEAR (heard->second, ranges.params[i]->convertTo0to1 ((float) expected.at (row.id)), 1.0e-5) << row.id;
    }
}
