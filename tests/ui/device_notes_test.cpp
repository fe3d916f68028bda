// What the window says when sound has no way in or out: the words for a
// device with and without inputs and outputs, and a plug-in's host with and
// without an input; the take bar asking the editor, and the standalone's
// status line with no device to play on.

#include "tests/EditorTestKit.h"
#include "ui/editor/DeviceNotes.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
const juce::String chooseInput = "CHOOSE ONE IN VOC > AUDIO IN";
const juce::String sendInput = "SEND A TRACK HERE FROM THE DAW";
const juce::String noOutput = "NO AUDIO OUT  |  CHOOSE A DEVICE: OPTIONS > AUDIO/MIDI SETTINGS";

// One device of `ins` inputs and `outs` outputs, which opens the channels it
// is asked for and never calls back.
struct FakeDevice : juce::AudioIODevice
{
    FakeDevice (int i, int o) : juce::AudioIODevice ("Fake", "Fake"), ins (i), outs (o) {}
    juce::StringArray getOutputChannelNames() override { return names (outs); }
    juce::StringArray getInputChannelNames() override { return names (ins); }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& in, const juce::BigInteger& out, double, int) override
    {
        activeIns = in;
        activeOuts = out;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        callback->audioDeviceAboutToStart (this);
        started = callback;
    }
    void stop() override
    {
        if (started != nullptr)
            started->audioDeviceStopped();
        started = nullptr;
    }
    bool isPlaying() override { return started != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static juce::StringArray names (int count)
    {
        juce::StringArray list;
        for (int i = 1; i <= count; ++i)
            list.add ("Channel " + juce::String (i));
        return list;
    }

    int ins, outs;
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    juce::AudioIODeviceCallback* started = nullptr;
};

struct FakeType : juce::AudioIODeviceType
{
    FakeType (int i, int o) : juce::AudioIODeviceType ("Fake"), ins (i), outs (o) {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new FakeDevice (ins, outs); }

    int ins, outs;
};

// A device manager whose only device has `ins` inputs and `outs` outputs, all
// open; with neither, no device is open.
struct Devices
{
    Devices (int ins, int outs)
    {
        if (ins + outs == 0)
            return;
        manager.addAudioDeviceType (std::make_unique<FakeType> (ins, outs));
        EXPECT_EQ (manager.initialise (ins, outs, nullptr, false), "");
    }
    juce::AudioDeviceManager manager;
};
} // namespace

TEST (DeviceNotes, WordsFollowTheDeviceOrTheHost)
{
    struct Case
    {
        int ins, outs;
        juce::String input, output;
    };
    for (const auto& c : { Case { 2, 2, {}, {} }, Case { 0, 2, chooseInput, {} }, Case { 2, 0, {}, noOutput },
                           Case { 0, 0, chooseInput, noOutput } })
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out");
        Devices devices (c.ins, c.outs);
        EXPECT_EQ (ui::activeChannels (devices.manager, true), c.ins);
        EXPECT_EQ (ui::activeChannels (devices.manager, false), c.outs);
        EXPECT_EQ (ui::missingInput (&devices.manager, 2), c.input) << "the host's channels do not count";
        EXPECT_EQ (ui::missingOutput (devices.manager), c.output);
    }

    // In a plug-in the host gives the input.
    EXPECT_EQ (ui::missingInput (nullptr, 0), sendInput);
    for (int hostInputs : { 1, 2 })
        EXPECT_EQ (ui::missingInput (nullptr, hostInputs), "");
}

TEST (DeviceNotes, TheTakeBarAsksTheStandalonesDeviceOrTheHost)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.takeBar.missingInput(), "") << "a host's stereo input";

    auto layout = rig.processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    EXPECT_EQ (e.takeBar.missingInput(), sendInput);

    Devices none (0, 0);
    e.audioDevices = [&none] { return &none.manager; };
    EXPECT_EQ (e.takeBar.missingInput(), chooseInput);
    Devices both (2, 2);
    e.audioDevices = [&both] { return &both.manager; };
    EXPECT_EQ (e.takeBar.missingInput(), "");

    // The bar's words reach the status line.
    e.takeBar.onStatus ("TAKE INPUT  |  NO INPUT: " + chooseInput);
    EXPECT_EQ (e.status, "TAKE INPUT  |  NO INPUT: " + chooseInput);
}

TEST (DeviceNotes, TheStandaloneSaysNothingPlaysWhileNothingElseIsSaid)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // A plug-in, or a standalone with a device playing: nothing to say.
    e.timerCallback();
    EXPECT_EQ (e.status, "");
    Devices both (2, 2);
    e.audioDevices = [&both] { return &both.manager; };
    e.timerCallback();
    EXPECT_EQ (e.status, "");

    Devices none (0, 0);
    e.audioDevices = [&none] { return &none.manager; };
    e.timerCallback();
    EXPECT_EQ (e.status, noOutput);

    // Other news takes the line for its while, then the line says it again.
    e.setStatus ("UNDO");
    rig.now += 4000.0;
    e.timerCallback();
    EXPECT_EQ (e.status, "UNDO");
    rig.now += 1001.0;
    e.timerCallback();
    EXPECT_EQ (e.status, noOutput);
    EXPECT_EQ (e.statusTime, rig.now);

    // A device chosen: the words go at once; other news stays.
    e.audioDevices = [&both] { return &both.manager; };
    e.timerCallback();
    EXPECT_EQ (e.status, "");
    e.setStatus ("UNDO");
    e.timerCallback();
    EXPECT_EQ (e.status, "UNDO");
}
