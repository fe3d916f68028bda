// Every dialog the editor opens, opened as the user opens it: drawn by the
// editor's look in the current skin (which never becomes the process-wide
// default), a save over an existing preset asked about once, the dialogs of a
// closed editor closed with it, and a dialog's text field taking the keys
// typed right after it opens, Return saving and Escape cancelling from it.

#include "processor/VellBrisancaProcessor.h"
#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "tests/RealInput.h"
#include "tools/DipTools.h"
#include "ui/editor/PresetMenu.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
juce::Component* modalNow() { return juce::Component::getCurrentlyModalComponent(); }

int alertWindowsOnScreen()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->isVisible())
            ++count;
    return count;
}

// Closes the open dialog as dismissed.
void dismiss()
{
    if (auto* modal = modalNow())
        modal->exitModalState (0);
    pumpMessages();
}

juce::File existingPreset (const char* name)
{
    const auto folder = VellBrisancaProcessor::getUserPresetFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.replaceWithText ("<mine/>");
    return file;
}

struct DialogKind
{
    const char* name;
    bool framesChooser; // the framework's own file chooser, drawn only where the system has none
    std::function<void (VellBrisancaEditor&)> open;
};

const DialogKind dialogs[] {
    { "SAVE DIP TEMPLATE", false, [] (VellBrisancaEditor& e) { showSaveDialog (e, e.processor, e.dipTemplates, {}); } },
    { "REPLACE PRESET", false,
      [] (VellBrisancaEditor& e) {
          existingPreset ("Pad.xml");
          e.presetSaveChosen (VellBrisancaProcessor::getUserPresetFolder().getChildFile ("Pad.old"));
      } },
    { "Save a VELL BRISANCA preset", true, [] (VellBrisancaEditor& e) { e.presetMenuChosen (ui::PresetMenuItem::save, {}); } },
    { "Open a VELL BRISANCA preset", true, [] (VellBrisancaEditor& e) { e.presetMenuChosen (ui::PresetMenuItem::open, {}); } },
    { "Lay a sound into the wall", true, [] (VellBrisancaEditor& e) { e.openRootChooser(); } },
};
} // namespace

TEST (DialogLook, EveryDialogIsDrawnByTheEditorsLookInItsSkin)
{
    const bool systemChooser = juce::FileChooser::isPlatformDialogAvailable();
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        EditorRig rig;
        auto& e = *rig.editor;
        e.applySkin (skin, false);
        const auto& p = palette();

        for (const auto& kind : dialogs)
        {
            if (kind.framesChooser && systemChooser)
                continue; // the system draws its own
            SCOPED_TRACE (kind.name);
            kind.open (e);
            auto* window = modalNow();
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), kind.name);
            EXPECT_EQ (&window->getLookAndFeel(), &e.lookAndFeel);

            // The skin's panel behind the words and buttons, near the left edge.
            const auto shot = window->createComponentSnapshot (window->getLocalBounds());
            EXPECT_TRUE (near (shot.getPixelAt (5, shot.getHeight() - 6), p.panel))
                << shot.getPixelAt (5, shot.getHeight() - 6).toDisplayString (true);
            dismiss();
        }
        EXPECT_EQ (modalNow(), nullptr);
    }
    EXPECT_EQ (dynamic_cast<vell::brisanca::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "the instrument's look is never the process-wide default";
}

TEST (DialogLook, SavingOverAPresetAsksOnceInTheEditorsLook)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";
    EditorRig rig;
    auto& e = *rig.editor;
    const auto pad = existingPreset ("Pad.xml");

    // SAVE PRESET..., the existing file's name kept with its ".xml", Save.
    e.presetMenuChosen (ui::PresetMenuItem::save, {});
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (modalNow());
    ASSERT_NE (box, nullptr);
    findIn<juce::FileBrowserComponent> (*box, [] (juce::FileBrowserComponent&) { return true; })->setFileName ("Pad.xml");
    findIn<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; })->triggerClick();
    pumpMessages (100);

    // One question, the instrument's own.
    auto* asked = dynamic_cast<juce::AlertWindow*> (modalNow());
    ASSERT_NE (asked, nullptr);
    EXPECT_EQ (asked->getName(), "REPLACE PRESET");
    EXPECT_EQ (&asked->getLookAndFeel(), &e.lookAndFeel);
    EXPECT_EQ (alertWindowsOnScreen(), 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ (pad.loadFileAsString(), "<mine/>") << "nothing written before the answer";

    asked->exitModalState (1);
    pumpMessages();
    EXPECT_EQ (modalNow(), nullptr);
    EXPECT_EQ (e.status, "SAVED  |  PAD");
    EXPECT_TRUE (pad.loadFileAsString().contains ("VELL_BRISANCA"));
}

TEST (DialogLook, ClosingTheEditorClosesItsDialog)
{
    auto rig = std::make_unique<EditorRig>();
    rig->processor.presetName = "Before";
    dialogs[1].open (*rig->editor); // REPLACE PRESET
    ASSERT_EQ (alertWindowsOnScreen(), 1);
    rig.reset();
    pumpMessages();
    EXPECT_EQ (alertWindowsOnScreen(), 0);
    EXPECT_EQ (modalNow(), nullptr);
}

TEST (DialogLook, TypingRightAfterADialogOpensReplacesItsName)
{
    struct Case
    {
        const char* name;
        bool framesChooser;
        std::function<void (VellBrisancaEditor&)> open;
        // What was saved, once the save is done; empty before.
        std::function<juce::String (VellBrisancaEditor&)> saved;
        const char* expected;
    };
    const Case cases[] {
        { "SAVE DIP TEMPLATE", false, dialogs[0].open,
          [] (VellBrisancaEditor& e) { return e.dipTemplates.empty() ? juce::String() : e.dipTemplates.back().name; }, "XY" },
        { "Save a VELL BRISANCA preset", true, dialogs[2].open,
          [] (VellBrisancaEditor& e) { return e.status.startsWith ("SAVED") ? e.status : juce::String(); }, "SAVED  |  XY" },
    };

    RealInput hands;
    ASSERT_TRUE (hands.opened());
    for (const auto& c : cases)
        for (const bool save : { true, false })
        {
            if (c.framesChooser && juce::FileChooser::isPlatformDialogAvailable())
                continue; // the system's own
            SCOPED_TRACE (juce::String (c.name) + (save ? ", Return" : ", Escape"));
            EditorRig rig;
            auto& e = *rig.editor;
            EditorOnScreen screen (e);
            ASSERT_TRUE (screen.takeFocus());

            c.open (e);
            ASSERT_NE (modalNow(), nullptr);
            EXPECT_EQ (modalNow()->getName(), c.name);
            hands.type ("xy");
            if (save)
            {
                hands.press (RealInput::returnKey);
                ASSERT_TRUE (pumpUntil ([&] { return c.saved (e).isNotEmpty(); }));
                EXPECT_EQ (c.saved (e), c.expected);
                EXPECT_EQ (modalNow(), nullptr);
            }
            else
            {
                // Escape still cancels from the field.
                hands.press (RealInput::escapeKey);
                ASSERT_TRUE (pumpUntil ([] { return modalNow() == nullptr; }));
                pumpMessages();
                EXPECT_EQ (c.saved (e), "");
            }
        }
}
