// Every dialog the editor opens belongs to the editor's window, so the window
// system minimises and restores it with that window: on X11 the dialog's
// window is transient for the editor's.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "tests/Waiting.h"
#include "tools/DipTools.h"
#include "ui/kit/DialogOwner.h"

#include <gtest/gtest.h>

#include <functional>

// The two calls of the X library read here, declared as the library does.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    int XCloseDisplay (_XDisplay*);
    int XGetTransientForHint (_XDisplay*, unsigned long, unsigned long*);
}

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// The window `window` is transient for, or 0.
unsigned long ownerWindowOf (juce::Component& window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || window.getPeer() == nullptr)
        return 0;
    unsigned long owner = 0;
    if (XGetTransientForHint (display, (unsigned long) window.getPeer()->getNativeHandle(), &owner) == 0)
        owner = 0;
    XCloseDisplay (display);
    return owner;
}

// The editor in a window of its own, as the standalone application holds it.
struct EditorInItsWindow
{
    EditorRig rig;
    juce::DocumentWindow window { "VELL BRISANCA", juce::Colours::black, juce::DocumentWindow::minimiseButton };

    EditorInItsWindow()
    {
        window.setContentNonOwned (rig.editor.get(), true);
        window.setVisible (true);
    }
    ~EditorInItsWindow() { window.clearContentComponent(); }

    unsigned long ownerWindow() { return (unsigned long) window.getPeer()->getNativeHandle(); }
};

struct DialogKind
{
    const char* name;
    bool framesChooser; // the framework's own file chooser, opened only where the system has none
    std::function<void (VellBrisancaEditor&)> open;
};
} // namespace

TEST (DialogOwner, EveryDialogBelongsToTheEditorsWindow)
{
    EditorInItsWindow held;
    auto& e = *held.rig.editor;
    auto& window = held.window;
    const auto ownerWindow = held.ownerWindow();

    const DialogKind dialogs[] {
        { "SAVE DIP TEMPLATE", false, [] (VellBrisancaEditor& ed) { showSaveDialog (ed, ed.processor, ed.dipTemplates, {}); } },
        { "REPLACE PRESET", false, [] (VellBrisancaEditor& ed) { ed.askToReplace (juce::File ("/tmp/Pad.xml"), [] (bool) {}); } },
        { "Lay a sound into the wall", true, [] (VellBrisancaEditor& ed) { ed.openRootChooser(); } },
    };
    const bool systemChooser = juce::FileChooser::isPlatformDialogAvailable();
    for (const auto& kind : dialogs)
    {
        if (kind.framesChooser && systemChooser)
            continue;
        SCOPED_TRACE (kind.name);
        kind.open (e);
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), kind.name);
        EXPECT_EQ (ownerWindowOf (*dialog), ownerWindow);
        dialog->exitModalState (0);
        pumpMessages();
    }

    window.clearContentComponent();

    // A plug-in's editor, on the desktop inside a window of the host, and an
    // editor on no window at all hold no dialog.
    juce::AlertWindow alone ("ALONE", {}, juce::MessageBoxIconType::NoIcon);
    ui::keepWithOwner (alone, e);
    e.setBounds (0, 0, 1000, 640);
    e.addToDesktop (0);
    ui::keepWithOwner (alone, e);
    EXPECT_EQ (ownerWindowOf (alone), 0ul);
    e.removeFromDesktop();
}

TEST (DialogOwner, AWindowTheFrameworkOpensByItselfIsTiedToTheEditorsWindow)
{
    EditorInItsWindow held;
    auto& e = *held.rig.editor;
    auto& window = held.window;
    const auto ownerWindow = held.ownerWindow();

    // As the standalone's OPTIONS menu opens its audio settings: launched
    // with no window to belong to, and still loose when it shows.
    auto launch = [] {
        juce::DialogWindow::LaunchOptions o;
        auto content = std::make_unique<juce::Component>();
        content->setSize (300, 200);
        o.content.setOwned (content.release());
        o.dialogTitle = "Audio/MIDI Settings";
        o.useNativeTitleBar = true;
        o.launchAsync();
        return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto* settings = launch();
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (ownerWindowOf (*settings), 0ul);
        ui::keepLooseWindowsWithOwner (e);
        EXPECT_EQ (ownerWindowOf (*settings), ownerWindow);
        // Once tied, it is left alone; the owner's own window is never tied.
        ui::keepLooseWindowsWithOwner (e);
        EXPECT_EQ (ownerWindowOf (*settings), ownerWindow);
        EXPECT_EQ (ownerWindowOf (window), 0ul);
        settings->exitModalState (0);
        pumpMessages();
    }
    window.clearContentComponent();
}

TEST (DialogOwner, ALooseWindowsNameFieldTakesTheKeyboardOnceAndLeavesItWhereTheUserPutsIt)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";
    EditorInItsWindow held;
    auto& e = *held.rig.editor;
    const auto documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents");

    // As the standalone's OPTIONS menu opens its state choosers: the
    // framework's chooser, launched with no window to belong to. In the second
    // round the user has moved into its list of files before the editor's
    // tick finds it.
    for (const bool userMovedFirst : { false, true })
    {
        SCOPED_TRACE (userMovedFirst ? "moved before" : "moved after");
        juce::FileChooser chooser ("Save current state", documents, {});
        chooser.launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, [] (const juce::FileChooser&) {});
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        auto* field = findIn<juce::TextEditor> (*box, [] (juce::TextEditor& t) { return t.isShowing() && ! t.isReadOnly(); });
        auto* files = findIn<juce::FileListComponent> (*box, [] (juce::FileListComponent&) { return true; });
        ASSERT_NE (field, nullptr);
        ASSERT_NE (files, nullptr);
        ASSERT_EQ (field->getText(), "Documents");
        ASSERT_TRUE (pumpUntil ([&] { return box->getPeer()->isFocused(); }));
        EXPECT_FALSE (field->hasKeyboardFocus (false));

        if (userMovedFirst)
        {
            files->grabKeyboardFocus();
            ui::keepLooseWindowsWithOwner (e);
            EXPECT_TRUE (files->hasKeyboardFocus (true));
        }
        else
        {
            ui::keepLooseWindowsWithOwner (e);
            ASSERT_TRUE (pumpUntil ([&] { return field->hasKeyboardFocus (false); }));
            EXPECT_EQ (field->getHighlightedText(), "Documents") << "typing replaces the name";
            // The user clicks into the list: the next ticks leave the keyboard there.
            files->grabKeyboardFocus();
            ui::keepLooseWindowsWithOwner (e);
            pumpMessages();
            ui::keepLooseWindowsWithOwner (e);
        }
        EXPECT_TRUE (files->hasKeyboardFocus (true));
        EXPECT_FALSE (field->hasKeyboardFocus (false));
        box->exitModalState (0);
        pumpMessages();
    }
}
