// The AUDIO IN menu: its items for a set of devices and channels, what a
// choice does to the device setup and its status line, and the host's help.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "ui/editor/AudioInMenu.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
using DeviceSetup = juce::AudioDeviceManager::AudioDeviceSetup;
const juce::StringArray devices { "Built-in", "Interface" };
const juce::StringArray four { "In 1", "In 2", "In 3", "In 4" };
const juce::StringArray three { "In 1", "In 2", "In 3" };

DeviceSetup setupWith (std::initializer_list<int> on)
{
    DeviceSetup setup;
    setup.inputDeviceName = "Interface";
    for (int c : on)
        setup.inputChannels.setBit (c);
    return setup;
}
} // namespace

TEST (AudioInMenu, ItemsForDevicesAndPairs)
{
    const auto lines = menuLines (ui::audioInMenu (devices, four, setupWith ({ 2, 3 })));
    ASSERT_NE (findLine (lines, "INTERFACE  (Interface)"), nullptr);
    EXPECT_FALSE (findLine (lines, "Built-in")->ticked);
    EXPECT_TRUE (findLine (lines, "Interface")->ticked);
    EXPECT_EQ (findLine (lines, "Interface")->id, 101);
    ASSERT_NE (findLine (lines, "INPUTS (VELL BRISANCA HEARS TWO: 1 + 2)"), nullptr);
    const auto* first = findLine (lines, "In 1  +  In 2");
    const auto* second = findLine (lines, "In 3  +  In 4");
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (first->id, 200);
    EXPECT_EQ (second->id, 202);
    EXPECT_FALSE (first->ticked);
    EXPECT_TRUE (second->ticked);
    EXPECT_EQ (findLine (lines, "ALL AUDIO SETTINGS...")->id, 1);

    // A pair is ticked only with both its channels on; an odd last channel stands alone.
    const auto odd = menuLines (ui::audioInMenu (devices, three, setupWith ({ 1, 2 })));
    EXPECT_FALSE (findLine (odd, "In 1  +  In 2")->ticked);
    EXPECT_TRUE (findLine (odd, "In 3")->ticked);
    EXPECT_EQ (findLine (odd, "In 3")->id, 202);

    // No device named, no channels: "none" and no INPUTS.
    const auto bare = menuLines (ui::audioInMenu ({}, {}, DeviceSetup()));
    EXPECT_NE (findLine (bare, "INTERFACE  (none)"), nullptr);
    EXPECT_EQ (findLine (bare, "INPUTS (VELL BRISANCA HEARS TWO: 1 + 2)"), nullptr);
    EXPECT_NE (findLine (bare, "ALL AUDIO SETTINGS..."), nullptr);
}

TEST (AudioInMenu, ChoicesSetTheSetupAndTheStatus)
{
    auto setup = setupWith ({ 0, 1 });
    ASSERT_TRUE (ui::chooseAudioIn (202, devices, four, setup));
    EXPECT_EQ (setup.inputChannels.toString (2), "1100");
    EXPECT_FALSE (setup.useDefaultInputChannels);
    EXPECT_EQ (ui::audioInStatus (202, four, setup, {}), "AUDIO IN  |  INTERFACE  |  IN 3 + IN 4");

    setup = setupWith ({ 0, 1 });
    ASSERT_TRUE (ui::chooseAudioIn (202, devices, three, setup));
    EXPECT_EQ (setup.inputChannels.toString (2), "100");
    EXPECT_EQ (ui::audioInStatus (202, three, setup, {}), "AUDIO IN  |  INTERFACE  |  IN 3");

    ASSERT_TRUE (ui::chooseAudioIn (100, devices, four, setup));
    EXPECT_EQ (setup.inputDeviceName, "Built-in");
    EXPECT_TRUE (setup.useDefaultInputChannels);
    EXPECT_EQ (ui::audioInStatus (100, four, setup, "no such device"), "AUDIO IN  |  NO SUCH DEVICE");

    // Dismissed or an idle id: the setup stays as it was.
    const auto kept = setupWith ({ 0 });
    for (int id : { 0, 2, 99 })
    {
        auto same = kept;
        EXPECT_FALSE (ui::chooseAudioIn (id, devices, four, same)) << id;
        EXPECT_TRUE (same == kept) << id;
    }
}

TEST (AudioInMenu, InAHostOnlyHelpAndNoDeviceChanges)
{
    EXPECT_EQ (outline (ui::audioInHelpMenu()),
               "== AUDIO IN  (IN A DAW) ==\n"
               "[-1] Send a track to VELL BRISANCA's input: its sidechain / audio input  (off)\n"
               "[-1] Ableton: the track's AUDIO TO > VELL BRISANCA;  Logic: the SIDE CHAIN menu  (off)\n"
               "[-1] Then TAKE with INPUT (SYNC BARS: in time with the DAW)  (off)\n");

    // Without a standalone holder a choice posts nothing.
    EditorRig rig;
    rig.editor->audioInChosen (202, devices, four);
    EXPECT_TRUE (rig.editor->status.isEmpty());
}

TEST (AudioInMenu, ResultAfterTheEditorIsGoneDoesNothing)
{
    // A device manager with no device types: a choice applied to it becomes
    // its explicit setting, which shows in its stored state.
    juce::AudioDeviceManager devicesHere;
    auto rig = std::make_unique<EditorRig>();
    rig->editor->audioDevices = [&devicesHere] { return &devicesHere; };

    auto whileOpen = rig->editor->audioInResult (devices, four);
    whileOpen (0);
    EXPECT_EQ (devicesHere.createStateXml(), nullptr) << "dismissed";
    whileOpen (202);
    EXPECT_EQ (rig->editor->status, "AUDIO IN  |    |  IN 3 + IN 4");
    EXPECT_NE (devicesHere.createStateXml(), nullptr);

    juce::AudioDeviceManager untouched;
    rig->editor->audioDevices = [&untouched] { return &untouched; };
    auto closedWithTheWindow = rig->editor->audioInResult (devices, four);
    rig.reset();
    for (int id : { 0, 1, 100, 202 })
        closedWithTheWindow (id);
    EXPECT_EQ (untouched.createStateXml(), nullptr);
}
