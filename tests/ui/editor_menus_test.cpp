// The top row's menus on a real editor: the buttons open them, the handlers
// act on the processor and the status line, and the preset dialogs' results
// (cancelled, declined, unreadable) leave everything as it was.

#include "processor/FactoryPresets.h"
#include "tests/EditorTestKit.h"
#include "tests/PitchSounds.h"
#include "tests/StateFixtures.h"
#include "ui/editor/LoadMenu.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Plays the user's part on a real editor. Apart from the first test, which really opens the
// popups, item ids and chosen files go straight to the handlers, and the outcome is read from the
// processor and from e.status. Ids from 100 and from 1000 are ranges whose remainder picks an
// entry. Steps inside a test build on each other: the line or preset name left by one is what a
// later ignored pick has to leave alone.
const juce::String cleanStart = "INIT  |  A CLEAN START: EVERY SETTING AND EVERY SAMPLE CLEARED   (UNDO BRINGS IT ALL BACK)";
} // namespace

TEST (EditorMenus, TheTopRowOpensEachMenu)
{
    EditorRig rig;
    auto& e = *rig.editor;
    for (auto* button : { static_cast<juce::Button*> (&e.loadButton), static_cast<juce::Button*> (&e.midiButton),
                          static_cast<juce::Button*> (&e.presetDisplay) })
    {
        ASSERT_TRUE (button->onClick != nullptr);
        button->onClick();
        // The return value says whether a menu was up, so it proves the click opened one, and the
        // call closes it before the next button is tried.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << button->getName();
        pumpMessages();
    }

    // The arrows go round the list without stopping at program 0, the clean start: back from a
    // fresh editor lands on 149, and forward from 149 lands on 1.
    e.prevPreset.onClick();
    EXPECT_EQ (rig.processor.getCurrentProgram(), 149);
    e.nextPreset.onClick();
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
    EXPECT_EQ (e.status, "PRESET  |  " + getFactoryPresets()[1].name.toUpperCase());
}

TEST (EditorMenus, RecentSoundsAndDetection)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto folder = fixtureFolder ("recent");
    const auto first = writeToneFile (folder.getChildFile ("First.wav"));
    // Named in the list but never written, so the menu has to leave it out.
    const auto second = folder.getChildFile ("Second.wav");
    const auto third = writeToneFile (folder.getChildFile ("Third.wav"), 330.0);
    e.settings->setValue ("recent", juce::StringArray (first.getFullPathName(), second.getFullPathName(),
                                                       third.getFullPathName())
                                        .joinIntoString ("\n"));

    const auto built = ui::loadMenu (e.settings.get(), rig.processor.root != nullptr);
    // Ids from 100 index built.paths. With the missing Second.wav dropped, 100 is First.wav and
    // 101 is Third.wav.
    e.loadMenuChosen (101, built.paths);
    ASSERT_NE (rig.processor.root, nullptr);
    EXPECT_EQ (rig.processor.root->file, third);
    EXPECT_EQ (e.status, "SOUND  |  THIRD");

    // A recent file that stopped reading after the menu opened.
    first.replaceWithText ("not a sound any more");
    // Kept to compare identity: a failed load must leave the very same sound object in place.
    const auto wall = rig.processor.root;
    e.loadMenuChosen (100, built.paths);
    EXPECT_EQ (e.status, "CAN'T READ  |  First.wav");
    EXPECT_EQ (rig.processor.root, wall);

    // DETECT on a wall sound of 440 Hz.
    rig.processor.placeRoot (analysed (*toneSound (44100.0, 2.0, 69.0)), true);
    e.loadMenuChosen (2, built.paths);
    EXPECT_EQ (rig.processor.rawValues[P::root_key]->load(), 69.0f);
    EXPECT_EQ (e.status, "ROOT KEY  |  A4");
    // 0 is what a dismissed popup returns, and 102 lies past the two listed paths, so neither may
    // touch the status line.
    e.loadMenuChosen (0, built.paths);
    e.loadMenuChosen (102, built.paths);
    EXPECT_EQ (e.status, "ROOT KEY  |  A4");
}

TEST (EditorMenus, PresetPicksAndTheirLines)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto& presets = getFactoryPresets();

    // Factory items count from 1, so id 21 is presets[20].
    e.presetMenuChosen (21, {});
    EXPECT_EQ (rig.processor.presetName, presets[20].name);
    EXPECT_EQ (e.status, "PRESET  |  " + presets[20].name.toUpperCase());

    e.presetMenuChosen (1, {});
    EXPECT_EQ (e.status, cleanStart);

    const auto folder = fixtureFolder ("mine");
    ASSERT_TRUE (rig.processor.saveUserPreset (folder.getChildFile ("Night.xml")));
    e.presetMenuChosen (1000, { folder.getChildFile ("Night.xml") });
    EXPECT_EQ (e.status, "PRESET  |  NIGHT");
    // 1001 asks for a second file where one is listed, and 151 is one past the last factory item
    // (program 149 is id 150), so both are ignored.
    e.presetMenuChosen (1001, { folder.getChildFile ("Night.xml") });
    e.presetMenuChosen (151, {});
    EXPECT_EQ (e.status, "PRESET  |  NIGHT");
}

TEST (EditorMenus, SaveDialogResults)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    const auto folder = fixtureFolder ("dialog");
    int asked = 0;
    bool answer = false;
    // Stands in for the question box and replies at once, so each result can be checked right
    // after the call. It reads answer by reference, which lets a later step switch from no to yes.
    e.confirmReplace = [&] (const juce::File& file, std::function<void (bool)> reply)
    {
        ++asked;
        EXPECT_EQ (file, folder.getChildFile ("Pad.xml"));
        reply (answer);
    };

    // Cancelled: nothing at all.
    p.presetName = "Before";
    e.setStatus ("EARLIER");
    // An empty File is what a chooser gives back on cancel.
    e.presetSaveChosen ({});
    e.presetOpenChosen ({});
    EXPECT_EQ (p.presetName, "Before");
    EXPECT_EQ (e.status, "EARLIER");

    // "Pad.old" would write over an existing Pad.xml: declined, it stays byte for byte.
    const auto pad = folder.getChildFile ("Pad.xml");
    ASSERT_TRUE (pad.replaceWithText ("<mine>keep me</mine>"));
    juce::MemoryBlock before;
    pad.loadFileAsData (before);
    e.presetSaveChosen (folder.getChildFile ("Pad.old"));
    EXPECT_EQ (asked, 1);
    juce::MemoryBlock after;
    pad.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (p.presetName, "Before");
    EXPECT_EQ (e.status, "EARLIER");

    answer = true;
    e.presetSaveChosen (folder.getChildFile ("Pad.old"));
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (p.presetName, "Pad");
    EXPECT_EQ (e.status, "SAVED  |  PAD");
    EXPECT_TRUE (pad.loadFileAsString().contains ("VELL_BRISANCA"));

    // The same file named with ".xml" is asked about too, unless a system
    // dialog asked already; a new one is not.
    const int askedForPad = juce::FileChooser::isPlatformDialogAvailable() ? 2 : 3;
    e.presetSaveChosen (pad);
    EXPECT_EQ (asked, askedForPad);
    e.presetSaveChosen (folder.getChildFile ("My Pad"));
    EXPECT_EQ (asked, askedForPad);
    EXPECT_EQ (e.status, "SAVED  |  MY PAD");

    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("words");
    e.presetOpenChosen (text);
    EXPECT_EQ (e.status, "COULDN'T  |  NOTES   (ITS XML IS DAMAGED, NESTED TOO DEEP OR TOO COSTLY TO READ)");
    // A failed open keeps the name set by the last save.
    EXPECT_EQ (p.presetName, "My Pad");
    e.presetOpenChosen (pad);
    EXPECT_EQ (e.status, "PRESET  |  PAD");
}

TEST (EditorMenus, MidiSettingsAndForgetting)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Plants one link by hand, stored as the parameter's index plus one. Without it the empty list
    // checked below would prove nothing.
    rig.processor.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 7)].store (P::level + 1);

    // The id is 1000 plus the channel, so 1005 is channel 5.
    e.midiLinksChosen (1005);
    EXPECT_EQ (e.status, "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON");
    e.midiLinksChosen (1);
    EXPECT_EQ (e.status, "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    EXPECT_TRUE (rig.processor.midiMap->getLinks().empty());
    e.midiLinksChosen (1041); // no standalone holder in a test: only the line
    EXPECT_EQ (e.status, "MIDI  |  PORTS");
}
