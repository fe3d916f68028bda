// Where the file choosers open: each at its own place every time, whatever
// was chosen in it before, and a settings file that still holds the folders
// an older build kept for them opens as before.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "ui/editor/PresetMenu.h"
#include "ui/kit/ChooserStarts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// The tests build their expected paths from these two, so the home folder has to be writable where
// they run.
juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
juce::File music() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }
} // namespace

TEST (ChooserStarts, EachChooserStartsAtItsOwnPlace)
{
    const auto presets = home().getChildFile ("presets");
    {
        // The preset's name as it stands, but for what no file name here holds:
        // a slash, and bytes past 255, cut between whole letters.
        const auto fill = [] (const char* letter, int count) { return juce::String::repeatedString (juce::String::fromUTF8 (letter), count); };
        struct Case
        {
            juce::String name, fileName;
        };
        // ".xml" takes 4 of the 255 bytes, which leaves 251 for the name. 126 two-byte letters are
        // 252 bytes, so one is dropped: 250 + 4 = 254. 84 three-byte letters are also 252 and
        // become 249 + 4 = 253. One "a" and 63 four-byte letters are 253 and become 249 + 4 = 253.
        // A slash turns into a dash, while dots, "~" and other signs stay.
        for (const auto& c : { Case { "My Pad", "My Pad.xml" },
                               Case { "C# minor pad; warm @ 90", "C# minor pad; warm @ 90.xml" },
                               Case { "a:b*c?\\d<e>|\"f\"", "a:b*c?\\d<e>|\"f\".xml" },
                               Case { " .. ", " .. .xml" },
                               Case { "Drums/Kick 01", "Drums-Kick 01.xml" },
                               Case { "../../x", "..-..-x.xml" },
                               Case { "~root", "~root.xml" },
                               Case { fill ("a", 135), fill ("a", 135) + ".xml" },
                               Case { fill ("a", 251), fill ("a", 251) + ".xml" },
                               Case { fill ("a", 255), fill ("a", 251) + ".xml" },
                               Case { fill ("\xc3\xa9", 126), fill ("\xc3\xa9", 125) + ".xml" },        // é: 2 bytes
                               Case { fill ("\xe6\xb0\xb4", 84), fill ("\xe6\xb0\xb4", 83) + ".xml" }, // 水: 3 bytes
                               Case { "a" + fill ("\xf0\x9f\x8e\xb9", 63), "a" + fill ("\xf0\x9f\x8e\xb9", 62) + ".xml" } }) // 🎹
        {
            const auto start = ui::presetChooserStart (c.name, presets);
            // A slash left in the name would be taken as a path, and "../../x" would then start
            // outside the preset folder.
            EXPECT_EQ (start.getParentDirectory(), presets) << c.name;
            EXPECT_EQ (start.getFileName(), c.fileName) << c.name;
            // The limit is in bytes, not letters, so the length in characters would not do here.
            EXPECT_LE (start.getFileName().getNumBytesAsUTF8(), 255u) << c.name;
        }
    }
    EXPECT_EQ (ui::wallChooserStart(), music());
    // An empty file names no place of its own; the AMALGAMA chooser then opens in the current
    // working directory, as the test below expects.
    EXPECT_EQ (ui::morphSlotChooserStart(), juce::File());

    const auto current = home().getChildFile ("current");
    const auto factory = home().getChildFile ("factory");
    const auto aFile = home().getChildFile ("a file");
    const auto gone = home().getChildFile ("gone");
    // "gone" is left out on purpose, as its cases need a path with nothing there.
    ASSERT_TRUE (current.createDirectory() && factory.createDirectory() && aFile.replaceWithText ("x"));
    struct Case
    {
        const char* what;
        juce::File current, factory, starts;
    };
    // The first of the two that is an existing folder wins, the current one before the factory
    // one, and the music folder is the last resort. A file in place of a folder counts as missing.
    for (const auto& c : { Case { "the current folder", current, factory, current },
                           Case { "the current folder is gone", gone, factory, factory },
                           Case { "the current folder is a file", aFile, factory, factory },
                           Case { "no current folder", juce::File(), factory, factory },
                           Case { "no factory folder either", gone, gone, music() },
                           Case { "a file for each", aFile, aFile, music() } })
        EXPECT_EQ (ui::shoreChooserStart (c.current, c.factory), c.starts) << c.what;
}

TEST (ChooserStarts, EveryChooserOfTheEditorOpensThereAfterAChoiceElsewhere)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto elsewhere = home().getChildFile ("elsewhere");
    // The music folder has to exist too, or the wall chooser could not open in it and the root
    // check would fail for the wrong reason.
    ASSERT_TRUE (elsewhere.createDirectory() && music().createDirectory());
    elsewhere.getChildFile ("pad.wav").replaceWithText ("not a sound");
    elsewhere.getChildFile ("mine.xml").replaceWithText ("<mine/>");
    const auto presetFolder = VellBrisancaProcessor::getUserPresetFolder();

    // The settings file of an older build, which kept a folder per chooser.
    {
        // Saved and closed before the editor is made, so that the editor finds these keys in the
        // file when it starts.
        juce::PropertiesFile older (VellBrisancaEditor::settingsOptions());
        for (const auto* key : { "folder wall", "folder presets", "folder amalgama" })
            older.setValue (key, elsewhere.getFullPathName());
        // This value has no part in where choosers open. It is there so that the skin check below
        // can tell that the file was read.
        older.setValue ("skin", 0);
        ASSERT_TRUE (older.save());
    }

    struct Chooser
    {
        const char* name;
        std::function<void (VellBrisancaEditor&)> chooseElsewhere, open;
        // The expected places are functions because they are worked out after the dialog has
        // opened: the preset name in them changes during the run, when a preset is saved.
        std::function<juce::File (VellBrisancaEditor&)> root, selected;
    };
    const auto cwd = [] (VellBrisancaEditor&) { return juce::File::getCurrentWorkingDirectory(); };
    const auto inMusic = [] (VellBrisancaEditor&) { return music(); };
    const auto presetRoot = [presetFolder] (VellBrisancaEditor&) { return presetFolder; };
    // Once "sub/first.xml" has been saved the preset name is "first", so the choosers for saving
    // and opening are expected at "first.xml" directly in the preset folder, not in "sub".
    const auto namedPreset = [presetFolder] (VellBrisancaEditor& e) { return presetFolder.getChildFile (e.processor.presetName + ".xml"); };
    const Chooser choosers[] {
        { "wall", [elsewhere] (VellBrisancaEditor& e) { e.rootChosen (elsewhere.getChildFile ("pad.wav")); },
          [] (VellBrisancaEditor& e) { e.openRootChooser(); }, inMusic, inMusic },
        // A preset saved into a folder of its own, as NEW FOLDER or a name
        // holding a slash makes: the next save starts in the preset folder.
        { "SAVE PRESET...", [presetFolder] (VellBrisancaEditor& e) { e.presetSaveChosen (presetFolder.getChildFile ("sub/first.xml")); },
          [] (VellBrisancaEditor& e) { e.presetMenuChosen (ui::PresetMenuItem::save, {}); }, presetRoot, namedPreset },
        { "OPEN PRESET...", [elsewhere] (VellBrisancaEditor& e) { e.presetOpenChosen (elsewhere.getChildFile ("mine.xml")); },
          [] (VellBrisancaEditor& e) { e.presetMenuChosen (ui::PresetMenuItem::open, {}); }, presetRoot, namedPreset },
        { "AMALGAMA", [elsewhere] (VellBrisancaEditor& e) { e.morphView.chooserReturned (1, elsewhere.getChildFile ("pad.wav")); },
          [] (VellBrisancaEditor& e) { e.morphView.loadInto (1); }, cwd, cwd },
        // The shore starts in the folder it shows.
        { "SHORE", [elsewhere] (VellBrisancaEditor& e) { e.sonicMap.folderChosen (elsewhere); },
          [] (VellBrisancaEditor& e) { e.sonicMap.chooseFolder(); }, [elsewhere] (VellBrisancaEditor&) { return elsewhere; },
          [elsewhere] (VellBrisancaEditor&) { return elsewhere; } },
    };

    // One editor serves the whole list, so a choice made in one chooser would also be caught if it
    // moved a later one. The order matters: the OPEN PRESET... case relies on the name left by the
    // save before it.
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (currentSkin(), Skin::vell) << "the older settings file was read";
    for (const auto& chooser : choosers)
    {
        SCOPED_TRACE (chooser.name);
        chooser.chooseElsewhere (e);
        // Work posted by the choice is finished first, so that it cannot change the dialog or the
        // preset name between opening and checking.
        pumpMessages();
        chooser.open (e);
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        const auto* browser = findIn<juce::FileBrowserComponent> (*box, [] (juce::FileBrowserComponent&) { return true; });
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), chooser.root (e));
        // The root shows the folder, and the selected file shows the suggested name in it. For
        // choosers without a suggested name the two are the same folder.
        EXPECT_EQ (browser->getSelectedFile (0), chooser.selected (e));
        // The dialog is modal, so it has to be closed and its result delivered before the next
        // chooser opens; otherwise the next pass could find this box again.
        box->exitModalState (0);
        pumpMessages();
    }
    EXPECT_TRUE (presetFolder.getChildFile ("sub/first.xml").existsAsFile());
    // "mine.xml" was chosen after the save but holds no preset, so the name is still that of the
    // saved one.
    EXPECT_EQ (e.processor.presetName, "first");
}
