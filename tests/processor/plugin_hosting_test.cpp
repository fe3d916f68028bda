// The built VST3 and LV2 as a host sees them, through the framework's own
// plug-in hosting: each loads, opens its editor, plays blocks with notes while
// a second thread sets every parameter to random values, keeps its output
// finite, and hands its state to a fresh instance that saves it back the same.

#include "engine/BrisancaParams.h"
#include "tests/StartedProgram.h"
#include "tests/Vst3Chunks.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <thread>
#include <vector>

namespace
{
using vell::testkit::instrumentStateIn;
using vell::testkit::instrumentStateOf;
using vell::testkit::privateDataWithBypass;
using vell::testkit::vst3Chunk;

juce::File artefacts()
{
    juce::File build (VELL_BUILD_DIR);
    if (const auto* fromEnv = std::getenv ("VELL_BUILD_DIR"); fromEnv != nullptr && *fromEnv != 0)
        build = juce::File (juce::String (fromEnv));
    const auto base = build.getChildFile ("VellBrisanca_artefacts");
    for (const char* config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" })
        if (base.getChildFile (config).isDirectory())
            return base.getChildFile (config);
    return base.getChildFile ("Release");
}

struct Hosted
{
    juce::String formatName;
    juce::String identifier; // what the format finds the plug-in by: a bundle path or an LV2 URI
    juce::File searchFolder; // a folder the format must search first, or none
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const Hosted& h)
{
    for (int i = 0; i < formats.getNumFormats(); ++i)
    {
        auto* format = formats.getFormat (i);
        if (format->getName() != h.formatName)
            continue;

        if (h.searchFolder != juce::File())
            format->searchPathsForPlugins (juce::FileSearchPath (h.searchFolder.getFullPathName()), true);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, h.identifier);
        if (found.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = formats.createPluginInstance (*found[0], 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
    return nullptr;
}

// The host's indices of the instrument's continuous parameters, checking
// that every row of the instrument is there once. Names are not unique (a
// continuous and a toggle parameter are both called "Reverse"), nor is the
// order the same in every format: of a name that continuous and stepped rows
// share, a parameter the host sees without steps is the continuous one.
std::vector<int> continuousParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    struct Rows
    {
        int all = 0, continuous = 0;
    };
    std::map<juce::String, Rows> rowsNamed;
    for (const auto& row : vell::brisanca::specs())
    {
        auto& rows = rowsNamed[row.name];
        ++rows.all;
        rows.continuous += row.kind == vell::brisanca::ParamKind::continuous ? 1 : 0;
    }

    std::map<juce::String, Rows> found;
    std::vector<int> continuous;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (100);
        const auto named = rowsNamed.find (name);
        if (named == rowsNamed.end())
            continue; // the format's own
        const bool stepless = parameters[i]->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps();
        const bool isContinuous = named->second.continuous == named->second.all || (named->second.continuous > 0 && stepless);
        ++found[name].all;
        if (isContinuous)
        {
            ++found[name].continuous;
            continuous.push_back (i);
        }
    }
    for (const auto& [name, rows] : rowsNamed)
    {
        EXPECT_EQ (found[name].all, rows.all) << name;
        EXPECT_EQ (found[name].continuous, rows.continuous) << name;
    }
    return continuous;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// The host's state of a VST3 (`head`, XML holding the component's chunk as
// text) with another chunk in it.
juce::MemoryBlock hostStateHolding (const juce::XmlElement& head, const juce::MemoryBlock& chunk)
{
    auto state = head;
    state.getChildByName ("IComponent")->deleteAllTextElements();
    state.getChildByName ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (state, bytes);
    return bytes;
}

// The component's chunk in a VST3's host state; empty when there is none.
juce::MemoryBlock chunkIn (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    if (const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = head->getChildByName ("IComponent"))
            if (! chunk.fromBase64Encoding (component->getAllSubText()))
                chunk.reset();
    return chunk;
}
} // namespace

TEST (PluginHosting, Vst3AndLv2PlayUnderRandomParametersAndRestoreTheirState)
{
    const Hosted hosted[] = {
        { "VST3", artefacts().getChildFile ("VST3/VELL BRISANCA.vst3").getFullPathName(), {} },
        { "LV2", JucePlugin_LV2URI, artefacts().getChildFile ("LV2") },
    };

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    for (const auto& h : hosted)
    {
        SCOPED_TRACE (h.formatName.toStdString());
        auto plugin = load (formats, h);
        ASSERT_NE (plugin, nullptr) << "the host cannot load " << h.identifier;
        EXPECT_EQ (plugin->getName(), "VELL BRISANCA");

        // The editor opens and closes while the plug-in lives.
        if (plugin->hasEditor())
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            editor.reset();
        }

        plugin->enableAllBuses();
        plugin->prepareToPlay (44100.0, 512);
        // Every parameter of the instrument is there, in the format's order; a
        // format may add its own (VST3: controllers as parameters).
        auto& parameters = plugin->getParameters();
        const auto continuous = continuousParameters (parameters);

        std::atomic<bool> playing { true };
        std::thread automation ([&]
        {
            juce::Random random (5);
            while (playing.load())
            {
                parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        juce::Random random (3);
        long notFinite = 0;
        juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumInputChannels()), 512);
        buffer.setSize (std::max (buffer.getNumChannels(), plugin->getTotalNumOutputChannels()), 512);
        for (int b = 0; b < 400; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (b % 10 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (48), (juce::uint8) 100), random.nextInt (512));
            if (b % 10 == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < plugin->getTotalNumOutputChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    notFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
        }
        playing.store (false);
        automation.join();
        EXPECT_EQ (notFinite, 0);

        // Changes the instrument made itself (a program loads a preset) reach
        // the host through later blocks and the message thread.
        for (int b = 0; b < 20; ++b)
        {
            juce::MidiBuffer none;
            plugin->processBlock (buffer, none);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        plugin->releaseResources();

        // The state restores exactly in a fresh instance.
        const auto saved = stateOf (*plugin);
        ASSERT_GT (saved.getSize(), 0u);
        auto second = load (formats, h);
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (*second), saved);

        // A host keeps the value it set; the instrument keeps a stepped
        // parameter on its step, which is what a restore gives back. The host
        // hears the restored values through blocks and the message thread, as
        // after any restore, however long a busy machine makes that take. A
        // value comes back through the state's plain value, so a skewed
        // parameter may come back a rounding step away.
        constexpr float roundingStep = 1.0e-6f;
        const auto continuousValuesAgree = [&]
        {
            for (const int i : continuous)
                if (std::abs (second->getParameters()[i]->getValue() - parameters[i]->getValue()) > roundingStep)
                    return false;
            return true;
        };
        second->enableAllBuses();
        second->prepareToPlay (44100.0, 512);
        vell::testkit::pumpUntil ([&]
        {
            juce::MidiBuffer none;
            second->processBlock (buffer, none);
            return continuousValuesAgree();
        });
        second->releaseResources();
        for (const int i : continuous)
            EXPECT_NEAR (second->getParameters()[i]->getValue(), parameters[i]->getValue(), roundingStep) << parameters[i]->getName (64);
    }
}

// The VST3 chunk ends in the framework's private data (the bypass), which its
// restore reads before the instrument's state: data whose counts claim more
// than its bytes hold is not read, the instrument's state still is.
TEST (PluginHosting, Vst3PrivateDataIsReadOnlyWhenItsClaimsFitItsBytes)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const Hosted vst3 { "VST3", artefacts().getChildFile ("VST3/VELL BRISANCA.vst3").getFullPathName(), {} };
    auto plugin = load (formats, vst3);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);

    // The host's state: the component's chunk, as text, inside the host's XML.
    const auto hostState = stateOf (*plugin);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (head, nullptr);
    const auto instrumentState = instrumentStateIn (chunkIn (hostState));
    ASSERT_FALSE (instrumentState.isEmpty());

    const auto whole = privateDataWithBypass (true);
    // The same, but claiming 200 children its bytes do not hold.
    auto claiming = whole;
    ASSERT_EQ (claiming[claiming.getSize() - 1], 0);
    claiming[claiming.getSize() - 1] = 1;
    const char count = (char) 200;
    claiming.append (&count, 1);

    const struct
    {
        const char* what;
        juce::MemoryBlock privateData;
        float bypass;
    } cases[] = {
        { "whole", whole, 1.0f },
        { "claiming more than its bytes", claiming, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto fresh = load (formats, vst3);
        ASSERT_NE (fresh, nullptr);
        const auto bytes = hostStateHolding (*head, vst3Chunk (instrumentState, c.privateData));
        fresh->setStateInformation (bytes.getData(), (int) bytes.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (fresh->getBypassParameter()->getValue(), c.bypass);

        // The instrument took its state either way.
        const auto savedChunk = chunkIn (stateOf (*fresh));
        ASSERT_GE (savedChunk.getSize(), instrumentState.getSize());
        EXPECT_EQ (juce::MemoryBlock (savedChunk.getData(), instrumentState.getSize()), instrumentState);
    }
}

namespace
{
// Set in the environment of this test's own runs, each in a process of its
// own: the size of chunk that run restores.
const char* const chunkSizeRun = "VELL_VST3_CHUNK_SIZE";

// A continuous parameter whose name no other row shares, and a value of it
// away from its default, normalised as the host sees it.
struct Marker
{
    int row = -1;
    float plain = 0.0f;
    float normalised = 0.0f;
};

Marker chooseMarker()
{
    const auto& rows = vell::brisanca::specs();
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        const auto& row = rows[(size_t) r];
        const auto sameName = std::count_if (rows.begin(), rows.end(), [&] (const auto& other) { return other.name == row.name; });
        if (row.kind != vell::brisanca::ParamKind::continuous || sameName != 1)
            continue;
        const auto& range = vell::brisanca::getRange (r);
        for (const float at : { 0.37f, 0.71f })
        {
            const auto plain = range.snapToLegalValue (row.min + at * (row.max - row.min));
            if (std::abs (plain - row.defaultValue) > 0.05f * (row.max - row.min))
                return { r, plain, range.convertTo0to1 (plain) };
        }
    }
    return {};
}

// Sets the marker's value in every PARAM of `xml` that holds it.
void setMarker (juce::XmlElement& xml, const Marker& marker)
{
    if (xml.hasTagName ("PARAM") && xml.getStringAttribute ("id") == vell::brisanca::specs()[(size_t) marker.row].id)
        xml.setAttribute ("value", marker.plain);
    for (auto* child : xml.getChildIterator())
        setMarker (*child, marker);
}
} // namespace

// The framework's VST3 restore steps back from the end of the chunk by the
// size its private data claims, unchecked. A chunk whose claim does not fit
// is restored without its private data: the instrument takes its state, the
// bypass stays as it was, and nothing is read outside the chunk. Each size of
// chunk runs in a process of its own, so that a restore that reads outside
// the chunk takes that process down and not the test program.
TEST (PluginHosting, Vst3ChunkWhosePrivateDataSizeDoesNotFitRestoresWithoutIt)
{
    const auto* run = std::getenv (chunkSizeRun);
    if (run == nullptr)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        for (const std::string size : { "small", "large" })
        {
            SCOPED_TRACE (size);
            const auto log = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("chunk-" + size + ".log");
            const int output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE (output, 0);
            vell::testkit::Started child ({ vell::testkit::thisProgram(),
                                            std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name() },
                                          { std::string (chunkSizeRun) + "=" + size }, output);
            close (output);
            EXPECT_EQ (child.wait (2.0 * vell::testkit::hangWatchdogSeconds), 0) << log.loadFileAsString();
        }
        return;
    }

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const Hosted vst3 { "VST3", artefacts().getChildFile ("VST3/VELL BRISANCA.vst3").getFullPathName(), {} };
    auto plugin = load (formats, vst3);
    ASSERT_NE (plugin, nullptr);

    const auto hostState = stateOf (*plugin);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (head, nullptr);
    const auto instrumentState = instrumentStateIn (chunkIn (hostState));
    const auto stateXml = juce::AudioProcessor::getXmlFromBinary (instrumentState.getData(), (int) instrumentState.getSize());
    ASSERT_NE (stateXml, nullptr);

    // The state restored with the damaged chunk holds a parameter's value that
    // a fresh instance does not have; the small one as the instrument writes
    // it, the large one padded to the size of a state with a long take.
    const auto marker = chooseMarker();
    ASSERT_GE (marker.row, 0);
    auto marked = *stateXml;
    setMarker (marked, marker);
    const bool large = juce::String (run) == "large";
    const auto markedState = instrumentStateOf (marked, large ? 293 * 1024 - (int) instrumentState.getSize() : 0);
    const auto chunkSize = (juce::uint64) vst3Chunk (markedState, privateDataWithBypass (false)).getSize();

    const struct
    {
        const char* what;
        juce::uint64 claim;
    } claims[] = {
        { "2^32 + 5", 0x100000005ull },
        { "2^32 + 255", 0x1000000ffull },
        { "the chunk's size - 30: the zero bytes before the data would lie before the chunk", chunkSize - 30 },
        { "the chunk's size - 22: the data would start before the chunk", chunkSize - 22 },
        { "4,194,313, the most bytes a state of ours takes", 4194313 },
        { "2^63", 0x8000000000000000ull },
        { "2^64 - 1", ~0ull },
    };

    const auto& name = vell::brisanca::specs()[(size_t) marker.row].name;
    juce::AudioBuffer<float> buffer (2, 512);
    for (const auto& c : claims)
    {
        SCOPED_TRACE (c.what);
        std::printf ("claim: %s\n", c.what); // the last case a crash leaves in the log
        std::fflush (stdout);
        auto fresh = load (formats, vst3);
        ASSERT_NE (fresh, nullptr);
        auto* bypass = fresh->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        const auto parameters = fresh->getParameters();
        const auto markerParameter = std::find_if (parameters.begin(), parameters.end(), [&] (auto* p) { return p->getName (100) == name; });
        ASSERT_NE (markerParameter, parameters.end()) << name;
        ASSERT_GT (std::abs ((*markerParameter)->getValue() - marker.normalised), 1.0e-3f);

        // A whole chunk turns the bypass on: the framework reads its private data.
        const auto on = hostStateHolding (*head, vst3Chunk (instrumentState, privateDataWithBypass (true)));
        fresh->setStateInformation (on.getData(), (int) on.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (bypass->getValue(), 1.0f);

        // The damaged chunk, whose private data would turn it off.
        auto damaged = vst3Chunk (markedState, privateDataWithBypass (false), c.claim);
        ASSERT_EQ ((juce::uint64) damaged.getSize(), chunkSize);
        const auto bytes = hostStateHolding (*head, damaged);
        fresh->setStateInformation (bytes.getData(), (int) bytes.getSize());

        // The host hears the restored value through blocks and the message thread.
        fresh->enableAllBuses();
        fresh->prepareToPlay (44100.0, 512);
        const bool restored = vell::testkit::pumpUntil ([&]
        {
            juce::MidiBuffer none;
            fresh->processBlock (buffer, none);
            return std::abs ((*markerParameter)->getValue() - marker.normalised) < 1.0e-4f;
        });
        fresh->releaseResources();
        EXPECT_TRUE (restored) << name << " is " << (*markerParameter)->getValue() << ", not " << marker.normalised;
        EXPECT_EQ (bypass->getValue(), 1.0f);
    }
}
