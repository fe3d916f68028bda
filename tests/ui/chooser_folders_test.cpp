// Where the file choosers open: the folder last used for each purpose, kept
// in the editor's settings file across runs, and a default once it is gone.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "ui/editor/PresetMenu.h"
#include "ui/kit/ChooserFolders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// The folder exists on disk for as long as this object does. Its unused name is picked by the
// member initialiser, which runs before the constructor body creates it, and the destructor
// removes it with all it holds.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("choosers", "");
};

// Each call reads the settings file afresh into a new object. Destroying a PropertiesFile writes
// its unsaved changes, so one object has to go before the next can see what it kept.
std::unique_ptr<juce::PropertiesFile> openSettings()
{
    return std::make_unique<juce::PropertiesFile> (VellBrisancaEditor::settingsOptions());
}
} // namespace

TEST (ChooserFolders, EachPurposeKeepsItsFolderWhileItExists)
{
    TempFolder temp;
    const auto sounds = temp.folder.getChildFile ("sounds");
    const auto presets = temp.folder.getChildFile ("presets");
    const auto gone = temp.folder.getChildFile ("gone");
    for (const auto& f : { sounds, presets, gone })
        f.createDirectory();
    // This folder is not created, so the checks also show that the default comes back as given,
    // whether or not it exists.
    const auto fallback = temp.folder.getChildFile ("fallback");

    {
        auto settings = openSettings();
        // The settings file is found by the editor's own options, not inside the temporary folder,
        // so keys left from earlier use are removed first.
        for (const auto* key : { "folder wall", "folder presets", "folder amalgama", "folder cancelled" })
            settings->removeValue (key);
        EXPECT_EQ (ui::chooserFolder (settings.get(), "wall", fallback), fallback) << "nothing kept yet";

        ui::keepChooserFolder (settings.get(), "wall", sounds.getChildFile ("pad.wav")); // a file: its folder
        ui::keepChooserFolder (settings.get(), "presets", presets);                      // a folder: itself
        ui::keepChooserFolder (settings.get(), "amalgama", gone.getChildFile ("x.wav"));
        ui::keepChooserFolder (settings.get(), "cancelled", juce::File()); // nothing chosen: nothing kept
        // A value that is not a full path names no certain folder; reading it has to give the
        // default.
        settings->setValue ("folder other", "not/a/full/path");
    }

    // What the next run reads.
    gone.deleteRecursively();
    // The first settings object ended with the block above and was saved then. "gone" was deleted
    // in between, so its key is still in the file but its folder is not.
    const auto settings = openSettings();
    struct Case
    {
        const char* purpose;
        juce::File opens;
    };
    for (const auto& c : { Case { "wall", sounds }, Case { "presets", presets }, Case { "amalgama", fallback },
                           Case { "cancelled", fallback }, Case { "other", fallback } })
        EXPECT_EQ (ui::chooserFolder (settings.get(), c.purpose, fallback), c.opens) << c.purpose;

    // Settings that could not be opened keep nothing.
    EXPECT_EQ (ui::chooserFolder (nullptr, "wall", fallback), fallback);
    // There is nothing to check afterwards: the call just has to return without using the null
    // pointer.
    ui::keepChooserFolder (nullptr, "wall", sounds);
}

TEST (ChooserFolders, EveryChooserOfTheEditorOpensWhereItsLastChoiceWas)
{
    // The checks below look inside JUCE's own dialog component, which does not exist when the
    // platform shows its dialog.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";
    TempFolder temp;

    struct Chooser
    {
        const char* name;
        // Both steps take the editor as an argument because they run on two different ones:
        // `choose` on the first, `open` on its successor. `choose` calls the handler that receives
        // the chosen file, so no dialog is needed for it.
        std::function<void (VellBrisancaEditor&, const juce::File& folder)> choose;
        std::function<void (VellBrisancaEditor&)> open;
    };
    const Chooser choosers[] {
        { "wall", [] (VellBrisancaEditor& e, const juce::File& f) { e.rootChosen (f.getChildFile ("pad.wav")); },
          [] (VellBrisancaEditor& e) { e.openRootChooser(); } },
        { "presets", [] (VellBrisancaEditor& e, const juce::File& f) { e.presetOpenChosen (f.getChildFile ("mine.xml")); },
          [] (VellBrisancaEditor& e) { e.presetMenuChosen (ui::PresetMenuItem::open, {}); } },
        { "AMALGAMA", [] (VellBrisancaEditor& e, const juce::File& f) { e.morphView.chooserReturned (1, f.getChildFile ("b.wav")); },
          [] (VellBrisancaEditor& e) { e.morphView.loadInto (1); } },
        // The shore keeps its folder itself.
        { "SHORE", [] (VellBrisancaEditor& e, const juce::File& f) { e.sonicMap.folderChosen (f); },
          [] (VellBrisancaEditor& e) { e.sonicMap.chooseFolder(); } },
    };

    for (const auto& chooser : choosers)
    {
        SCOPED_TRACE (chooser.name);
        // A folder for each chooser, so that two choosers sharing one stored place would show up
        // as a wrong root.
        const auto folder = temp.folder.getChildFile (chooser.name);
        folder.createDirectory();
        folder.getChildFile ("pad.wav").replaceWithText ("not a sound");
        folder.getChildFile ("mine.xml").replaceWithText ("<mine/>");
        folder.getChildFile ("b.wav").replaceWithText ("not a sound");
        {
            // This editor is destroyed at the end of the block, so the choice can reach the next
            // one through the settings file alone.
            EditorRig rig;
            chooser.choose (*rig.editor, folder);
        }

        // The next editor, as after a restart.
        EditorRig rig;
        chooser.open (*rig.editor);
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        const auto* browser = findIn<juce::FileBrowserComponent> (*box, [] (juce::FileBrowserComponent&) { return true; });
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), folder);
        // 0 closes the dialog as cancelled. Pumping the messages lets that result arrive before
        // the editor is destroyed at the end of the pass.
        box->exitModalState (0);
        pumpMessages();
    }
}
