// The built VST3 and LV2 as a host sees them, through the framework's own
// plug-in hosting: each loads, opens its editor, plays blocks with notes while
// a second thread sets every parameter to random values, keeps its output
// finite, and hands its state to a fresh instance that saves it back the same.

#include "engine/BrisancaParams.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace
{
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
    juce::MemoryBlock chunk;
    ASSERT_TRUE (chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()));

    // The chunk: the instrument's state, eight zero bytes, the private data,
    // its size and "JUCEPrivateData".
    const juce::String magic ("JUCEPrivateData");
    const auto tail = (size_t) magic.length() + 8;
    ASSERT_GT (chunk.getSize(), tail);
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + chunk.getSize() - (size_t) magic.length(), magic.length()), magic);
    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (chunk.getData()) + chunk.getSize() - tail);
    const juce::MemoryBlock instrumentState (chunk.getData(), chunk.getSize() - tail - privateSize - 8);

    const auto hostStateWith = [&] (const juce::MemoryBlock& privateData)
    {
        juce::MemoryOutputStream out;
        out.write (instrumentState.getData(), instrumentState.getSize());
        out.writeInt64 (0);
        out.write (privateData.getData(), privateData.getSize());
        out.writeInt64 ((juce::int64) privateData.getSize());
        out << magic;
        auto state = *head;
        state.getChildByName ("IComponent")->deleteAllTextElements();
        state.getChildByName ("IComponent")->addTextElement (out.getMemoryBlock().toBase64Encoding());
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (state, bytes);
        return bytes;
    };

    juce::ValueTree bypassed ("JUCEPrivateData");
    bypassed.setProperty ("Bypass", true, nullptr);
    juce::MemoryOutputStream whole;
    bypassed.writeToStream (whole);
    // The same, but claiming 200 children its bytes do not hold.
    auto claiming = whole.getMemoryBlock();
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
        { "whole", whole.getMemoryBlock(), 1.0f },
        { "claiming more than its bytes", claiming, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto fresh = load (formats, vst3);
        ASSERT_NE (fresh, nullptr);
        const auto bytes = hostStateWith (c.privateData);
        fresh->setStateInformation (bytes.getData(), (int) bytes.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (fresh->getBypassParameter()->getValue(), c.bypass);

        // The instrument took its state either way.
        const auto saved = stateOf (*fresh);
        const auto savedHead = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (savedHead, nullptr);
        juce::MemoryBlock savedChunk;
        ASSERT_TRUE (savedChunk.fromBase64Encoding (savedHead->getChildByName ("IComponent")->getAllSubText()));
        EXPECT_EQ (juce::MemoryBlock (savedChunk.getData(), instrumentState.getSize()), instrumentState);
    }
}
