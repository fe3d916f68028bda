// The AUDIO IN menu: its items for a set of devices and channels, how many
// channels it fits on a small screen, what a choice does to the device setup
// and its status line, and the host's help.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "ui/editor/AudioInMenu.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/kit/ShowMenu.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
using DeviceSetup = juce::AudioDeviceManager::AudioDeviceSetup;
// Item ids follow positions in these lists: a device is 100 plus its index, so "Interface" is 101,
// and a pair is 200 plus the index of its left channel, so "In 3  +  In 4" is 202.
const juce::StringArray devices { "Built-in", "Interface" };
const juce::StringArray four { "In 1", "In 2", "In 3", "In 4" };
const juce::StringArray three { "In 1", "In 2", "In 3" };

// `on` holds channel indices from 0, so { 2, 3 } turns on "In 3" and "In 4", and an empty list
// leaves the inputs off. useDefaultInputChannels keeps JUCE's default of true, which lets a test
// see a choice clear it.
DeviceSetup setupWith (std::initializer_list<int> on)
{
    DeviceSetup setup;
    setup.inputDeviceName = "Interface";
    for (int c : on)
        setup.inputChannels.setBit (c);
    return setup;
}
// Channel names as long as the system gives them.
juce::StringArray channelsNamed (int count)
{
    juce::StringArray names;
    // Names count from 1 while channel indices count from 0, so channelsNamed (256)[254] ends in
    // 255.
    for (int c = 1; c <= count; ++c)
        names.add ("Built-in Audio Analog Stereo " + juce::String (c));
    return names;
}

// The size the window of `menu` takes in one column, measured by `look` as
// the framework measures each item.
juce::Rectangle<int> oneColumn (const juce::PopupMenu& menu, juce::LookAndFeel& look)
{
    // The border counts twice, for top and bottom. Heights then add up, while the width is that of
    // the widest row. Submenus are left out of the sum, as they open in windows of their own.
    int width = 0, height = 2 * look.getPopupMenuBorderSize();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (item.text, item.isSeparator, 0, w, h);
        // A row with a submenu is taken to need its own height again in width, on top of its text.
        width = std::max (width, w + (item.subMenu != nullptr ? h : 0));
        height += h;
    }
    return { width, height };
}

// Every menu and submenu of `menu`, itself first.
void allMenus (const juce::PopupMenu& menu, std::vector<const juce::PopupMenu*>& found)
{
    // The pointers lead into `menu` itself, so it must outlive `found` and stay unchanged
    // meanwhile.
    found.push_back (&menu);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            allMenus (*it.getItem().subMenu, found);
}
} // namespace

TEST (AudioInMenu, PairsAreGroupedOnlyWhenTheyWouldNotFit)
{
    struct Case
    {
        int channels;
        std::vector<juce::Range<int>> groups;
    };
    // A range leaves its end out and holds at most 32 channels, or 16 pairs. 32 channels still
    // make one range, 33 spill one channel into a second, and 100 make three full ranges and one
    // of 4. No channels give one empty range, not an empty list.
    for (const auto& c : { Case { 0, { { 0, 0 } } }, Case { 3, { { 0, 3 } } }, Case { 32, { { 0, 32 } } },
                           Case { 33, { { 0, 32 }, { 32, 33 } } }, Case { 64, { { 0, 32 }, { 32, 64 } } },
                           Case { 100, { { 0, 32 }, { 32, 64 }, { 64, 96 }, { 96, 100 } } } })
        EXPECT_EQ (ui::pairGroups (c.channels), c.groups) << c.channels;
}

TEST (AudioInMenu, ADeviceOf256ChannelsFitsASmallScreenAndKeepsEveryPair)
{
    // A 1000 x 640 screen: the framework keeps a menu 24 px inside it and
    // scrolls one that is taller.
    const juce::Rectangle<int> room { 976, 616 };
    LookAndFeel look;
    const auto channels = channelsNamed (256);
    const auto menu = ui::audioInMenu (devices, channels, setupWith ({ 100, 101 }));

    std::vector<const juce::PopupMenu*> menus;
    allMenus (menu, menus);
    // Submenus are measured as well as the top menu, since a group taken out of a long list could
    // itself be too tall.
    for (const auto* each : menus)
    {
        const auto size = oneColumn (*each, look);
        EXPECT_LE (size.getHeight(), room.getHeight());
        EXPECT_LE (size.getWidth(), room.getWidth());
    }

    // Every pair, in order, is still its own item with its own id; the group
    // holding the chosen pair is ticked.
    std::vector<int> pairIds;
    for (const auto& line : menuLines (menu))
        if (line.id >= ui::AudioInIds::firstPair)
        {
            // The id carries the index of the left channel: firstPair + 100 gives i = 100, the
            // pair of channels[100] and channels[101], which is the one switched on above.
            const int i = line.id - ui::AudioInIds::firstPair;
            EXPECT_EQ (line.text, channels[i] + "  +  " + channels[i + 1]);
            EXPECT_EQ (line.ticked, i == 100);
            pairIds.push_back (line.id);
        }
    ASSERT_EQ (pairIds.size(), 128u);
    // The left index goes up by two, so the last of the 128 ids is firstPair + 2 * 127 = firstPair
    // + 254, the one chosen below.
    for (size_t k = 0; k < pairIds.size(); ++k)
        EXPECT_EQ (pairIds[k], ui::AudioInIds::firstPair + 2 * (int) k);
    const auto lines = menuLines (menu);
    const auto* fourth = findLine (lines, channels[96] + "  ...  " + channels[127]);
    ASSERT_NE (fourth, nullptr);
    EXPECT_TRUE (fourth->submenu);
    EXPECT_TRUE (fourth->ticked);
    EXPECT_FALSE (findLine (lines, channels[0] + "  ...  " + channels[31])->ticked);

    // No inputs are on at the start, so a count of two afterwards shows that the choice set its
    // own pair and nothing else.
    auto setup = setupWith ({});
    ASSERT_TRUE (ui::chooseAudioIn (ui::AudioInIds::firstPair + 254, devices, channels, setup));
    EXPECT_EQ (setup.inputChannels.countNumberOfSetBits(), 2);
    EXPECT_TRUE (setup.inputChannels[254] && setup.inputChannels[255]);
    // The last argument is an error text; when it is empty the status names the device and the
    // channels, in capitals.
    EXPECT_EQ (ui::audioInStatus (ui::AudioInIds::firstPair + 254, channels, setup, {}),
               "AUDIO IN  |  INTERFACE  |  BUILT-IN AUDIO ANALOG STEREO 255 + BUILT-IN AUDIO ANALOG STEREO 256");
}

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
    // Channel 1 is on but channel 0 is not, so the first pair stays unticked. "In 3" has index 2
    // and keeps the id 200 + 2 that a full pair would have there.
    EXPECT_FALSE (findLine (odd, "In 1  +  In 2")->ticked);
    EXPECT_TRUE (findLine (odd, "In 3")->ticked);
    EXPECT_EQ (findLine (odd, "In 3")->id, 202);

    // Inputs chosen elsewhere that no listed pair holds show as they are,
    // ticked; two neighbours can be chosen again, others cannot.
    struct Elsewhere
    {
        std::initializer_list<int> on;
        const char* item;
        int id;
    };
    // { 1, 2 } are neighbours starting at index 1, so their item has id 200 + 1. { 0, 3 } are
    // apart and { 1 } is a single channel: no id stands for either, so they get -1 and are
    // disabled.
    for (const auto& c : { Elsewhere { { 1, 2 }, "In 2  +  In 3", 201 }, Elsewhere { { 0, 3 }, "In 1  +  In 4", -1 },
                           Elsewhere { { 1 }, "In 2", -1 } })
    {
        const auto shown = menuLines (ui::audioInMenu (devices, four, setupWith (c.on)));
        const auto* item = findLine (shown, c.item);
        ASSERT_NE (item, nullptr) << c.item;
        EXPECT_TRUE (item->ticked) << c.item;
        EXPECT_EQ (item->id, c.id) << c.item;
        EXPECT_EQ (item->enabled, c.id > 0) << c.item;
        // A third tick would mean that a listed pair was ticked for having one of its two channels
        // on, as both listed pairs do with { 1, 2 }.
        EXPECT_EQ (std::count_if (shown.begin(), shown.end(), [] (const MenuLine& l) { return l.ticked; }), 2)
            << "the interface and " << c.item;
    }
    auto setup = setupWith ({});
    ASSERT_TRUE (ui::chooseAudioIn (201, devices, four, setup));
    // toString (2) writes the highest bit first and drops leading zeros, so channels 1 and 2 read
    // as "110".
    EXPECT_EQ (setup.inputChannels.toString (2), "110");
    EXPECT_EQ (ui::audioInStatus (201, four, setup, {}), "AUDIO IN  |  INTERFACE  |  IN 2 + IN 3");
    EXPECT_TRUE (findLine (menuLines (ui::audioInMenu (devices, four, setupWith ({ 0, 1 }))), "In 1  +  In 2")->ticked);
    EXPECT_EQ (menuLines (ui::audioInMenu (devices, four, setupWith ({ 0, 1 }))).size(),
               menuLines (ui::audioInMenu (devices, four, setupWith ({}))).size())
        << "no extra item when a listed pair is ticked, nor with nothing on";

    // No device named, no channels: "none" and no INPUTS.
    const auto bare = menuLines (ui::audioInMenu ({}, {}, DeviceSetup()));
    EXPECT_NE (findLine (bare, "INTERFACE  (none)"), nullptr);
    EXPECT_EQ (findLine (bare, "INPUTS (VELL BRISANCA HEARS TWO: 1 + 2)"), nullptr);
    EXPECT_NE (findLine (bare, "ALL AUDIO SETTINGS..."), nullptr);
}

TEST (AudioInMenu, ChoicesSetTheSetupAndTheStatus)
{
    // The first pair is on beforehand, so the choice has to replace the inputs: 202 gives "1100",
    // where adding to them would give "1111".
    auto setup = setupWith ({ 0, 1 });
    ASSERT_TRUE (ui::chooseAudioIn (202, devices, four, setup));
    EXPECT_EQ (setup.inputChannels.toString (2), "1100");
    // With this flag left on, JUCE would open its default channels in place of the chosen bits.
    EXPECT_FALSE (setup.useDefaultInputChannels);
    EXPECT_EQ (ui::audioInStatus (202, four, setup, {}), "AUDIO IN  |  INTERFACE  |  IN 3 + IN 4");

    setup = setupWith ({ 0, 1 });
    // Id 202 still means index 2, but with three channels there is no index 3 to pair it with, so
    // one bit is set.
    ASSERT_TRUE (ui::chooseAudioIn (202, devices, three, setup));
    EXPECT_EQ (setup.inputChannels.toString (2), "100");
    EXPECT_EQ (ui::audioInStatus (202, three, setup, {}), "AUDIO IN  |  INTERFACE  |  IN 3");

    // The setup still carries the flag cleared by the pair choice above, so finding it true
    // afterwards shows that choosing a device goes back to default channels.
    ASSERT_TRUE (ui::chooseAudioIn (100, devices, four, setup));
    EXPECT_EQ (setup.inputDeviceName, "Built-in");
    EXPECT_TRUE (setup.useDefaultInputChannels);
    EXPECT_EQ (ui::audioInStatus (100, four, setup, "no such device"), "AUDIO IN  |  NO SUCH DEVICE");

    // Dismissed or an idle id: the setup stays as it was.
    const auto kept = setupWith ({ 0 });
    // 0 is what JUCE reports for a dismissed menu; 2 and 99 lie in the gap between the settings
    // item, 1, and the first device, 100.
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
    // createStateXml gives null until a setup has been applied as an explicit choice, so null here
    // means the dismissal applied nothing.
    EXPECT_EQ (devicesHere.createStateXml(), nullptr) << "dismissed";
    whileOpen (202);
    // Without device types there is no device name, hence the blank middle part. The channel names
    // still appear, as they come from the list given to audioInResult.
    EXPECT_EQ (rig->editor->status, "AUDIO IN  |    |  IN 3 + IN 4");
    EXPECT_NE (devicesHere.createStateXml(), nullptr);

    // A fresh manager is needed: the first one now has stored state, so its XML could no longer
    // show by being null that nothing was applied.
    juce::AudioDeviceManager untouched;
    rig->editor->audioDevices = [&untouched] { return &untouched; };
    auto closedWithTheWindow = rig->editor->audioInResult (devices, four);
    // The callback now outlives its editor, as when the window closes under an open menu. The ids
    // try a dismissal, the settings item, a device and a pair, none of which may reach the
    // destroyed editor or the manager.
    rig.reset();
    for (int id : { 0, 1, 100, 202 })
        closedWithTheWindow (id);
    EXPECT_EQ (untouched.createStateXml(), nullptr);
}

TEST (AudioInMenu, ALoneLastChannelOrPairIsAnItemNotAGroup)
{
    // Past the first 32 channels, 33 leaves one channel over and 34 leaves one pair. Either would
    // make a submenu with a single item, so that item goes straight into the top menu.
    for (const int count : { 33, 34 })
    {
        const auto channels = channelsNamed (count);
        const auto lines = menuLines (ui::audioInMenu (devices, channels, setupWith ({ 32 })));
        const auto last = count == 33 ? channels[32] : channels[32] + "  +  " + channels[33];
        const auto* item = findLine (lines, last);
        ASSERT_NE (item, nullptr) << count;
        EXPECT_EQ (item->depth, 0) << count;
        EXPECT_EQ (item->id, ui::AudioInIds::firstPair + 32) << count;
        // Channel 32 is on by itself. That is enough for the lone item of 33 channels, but with 34
        // the pair also needs channel 33.
        EXPECT_EQ (item->ticked, count == 33) << count;
        for (const auto& line : lines)
            EXPECT_FALSE (line.submenu && line.text.startsWith (channels[32])) << line.text;
        const auto* first = findLine (lines, channels[0] + "  ...  " + channels[31]);
        ASSERT_NE (first, nullptr) << count;
        EXPECT_TRUE (first->submenu);
    }
}

TEST (AudioInMenu, OpensOnScreenWideEnoughForTheSystemsChannelNames)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setBounds (0, 0, 1000, 640);
    e.addToDesktop (0);
    e.setVisible (true);

    const auto channels = channelsNamed (32);
    // 32 channels stay ungrouped, so the pairs are all in this one window, and channels 1 and 2,
    // not being a listed pair, add the extra ticked item to it.
    const auto menu = ui::audioInMenu (devices, channels, setupWith ({ 1, 2 }));
    ui::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&e.pages[3]), e);
    auto* window = openMenuWindow();
    ASSERT_NE (window, nullptr);

    // Every item fits whole, the longest pair of names too, on the screen.
    int widest = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int w = 0, h = 0;
        e.lookAndFeel.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, 0, w, h);
        widest = std::max (widest, w);
    }
    EXPECT_GE (window->getWidth(), widest);
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
    EXPECT_TRUE (screen.contains (window->getScreenBounds())) << window->getScreenBounds().toString();

    // The menu goes first and the messages are pumped, so that its closing is dealt with while the
    // editor it was opened for still exists.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    e.removeFromDesktop();
}
