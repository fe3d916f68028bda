// A name typed into a window of the program is the name saved under a window
// manager too. There a new window gets the system's focus only when the
// manager gives it, some time after it is mapped, so a dialog cannot take the
// keyboard as it opens. Each test runs itself once more on an X display of
// its own with openbox managing it, and there opens its windows as a user
// does, with real clicks and keys: the SAVE DIP TEMPLATE window from the
// TEMPLATES menu, the preset choosers from the preset menu (which open in the
// preset folder whatever folder a preset went into before, and save a preset
// picked over itself, in the standalone app too), and the state choosers of
// the standalone app's own OPTIONS menu.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "tests/RealInput.h"
#include "tests/StandaloneApp.h"
#include "tests/StartedProgram.h"
#include "tests/Waiting.h"
#include "processor/PresetChoices.h"
#include "tools/DipTools.h"
#include "ui/editor/PresetMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

// The calls of the X library read here, declared as the library does.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    int XCloseDisplay (_XDisplay*);
    unsigned long XInternAtom (_XDisplay*, const char*, int);
    unsigned long XGetSelectionOwner (_XDisplay*, unsigned long);
}

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Set in the environment of the test's second run, on its own display.
const char* const underManager = "VELL_UNDER_WINDOW_MANAGER";

// The program `name` found on PATH, or empty.
std::string onPath (const char* name)
{
    const auto* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/bin:/bin", ":", ""))
        if (const auto file = juce::File (folder).getChildFile (name); folder.isNotEmpty() && file.existsAsFile())
            return file.getFullPathName().toStdString();
    return {};
}

// Reads the number of the display Xvfb chose from `fd`; -1 when none came.
int displayNumber (int fd)
{
    std::string text;
    const bool read = waitUntil ([&] {
        pollfd p { fd, POLLIN, 0 };
        char c = 0;
        while (poll (&p, 1, 0) > 0 && ::read (fd, &c, 1) == 1)
        {
            if (c == '\n')
                return true;
            text += c;
        }
        return false;
    }, hangWatchdogSeconds, 20);
    return read && ! text.empty() ? std::atoi (text.c_str()) : -1;
}

// The first item titled `text` of the menu open now, or null.
juce::Component* menuItem (const juce::String& text)
{
    auto* menu = openMenuWindow();
    return menu == nullptr ? nullptr : findIn<juce::Component> (*menu, [&] (juce::Component& c) {
        auto* item = c.getAccessibilityHandler();
        return &c != menu && item != nullptr && item->getTitle() == text;
    });
}

bool focused (juce::Component* c) { return c != nullptr && c->getPeer() != nullptr && c->getPeer()->isFocused(); }

// Opens the menu of `button` with a click and picks `item` by clicking it. A
// click the menu takes for the end of the one that opened it (it passes over
// any in its first quarter second) does nothing: the user clicks again, each
// half second while the menu stays open. The window then open, once it has
// the system's focus as the manager gives it; null when none came.
juce::Component* openFromMenu (RealInput& hands, juce::Component& button, const juce::String& item, const juce::String& window)
{
    const auto at = button.getScreenBounds().getCentre();
    hands.click (at.x, at.y);
    juce::Component* dialog = nullptr;
    auto nextClick = std::chrono::steady_clock::now();
    const bool opened = pumpUntil ([&] {
        dialog = juce::Component::getCurrentlyModalComponent();
        if (dialog != nullptr && dialog->getName() == window)
            return true;
        if (auto* shown = menuItem (item); shown != nullptr && std::chrono::steady_clock::now() >= nextClick)
        {
            const auto centre = shown->getScreenBounds().getCentre();
            hands.click (centre.x, centre.y);
            nextClick += std::chrono::milliseconds (500);
        }
        return false;
    });
    return opened && pumpUntil ([&] { return focused (dialog); }) ? dialog : nullptr;
}

// Opens a preset chooser from the preset display's menu, as openFromMenu
// does: the file browser of the framework's chooser then open, or null.
juce::FileBrowserComponent* openPresetChooser (RealInput& hands, VellBrisancaEditor& e, const juce::String& item,
                                               const juce::String& window)
{
    auto* dialog = openFromMenu (hands, e.presetDisplay, item, window);
    return dialog == nullptr ? nullptr
                             : findIn<juce::FileBrowserComponent> (*dialog, [] (juce::FileBrowserComponent&) { return true; });
}

// The second runs, on the managed display. The editor in a window of its own,
// as the standalone holds it.
struct EditorUnderTheManager
{
    EditorUnderTheManager()
    {
        window.setContentNonOwned (rig.editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
    }
    ~EditorUnderTheManager() { window.clearContentComponent(); }

    EditorRig rig;
    juce::DocumentWindow window { "VELL BRISANCA", juce::Colours::black,
                                  juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton };
};

void typeNamesUnderTheManager()
{
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    EditorUnderTheManager held;
    auto& e = *held.rig.editor;
    e.showPage (VellBrisancaEditor::PageId::dips);
    auto* templates = findIn<juce::Button> (e, [] (juce::Button& b) { return b.getButtonText() == "TEMPLATES"; });
    ASSERT_NE (templates, nullptr);

    // Each way three times, in turns. By keys, Up twice from the foot of the
    // menu passes DELETE (there once a template is, as the first round saves
    // one) and stops on SAVE CURRENT....
    const char* const names[] { "wind one", "wind two", "wind three", "wind four", "wind five", "wind six" };
    for (size_t round = 0; round < std::size (names); ++round)
    {
        const bool byKeys = round % 2 == 1;
        SCOPED_TRACE (juce::String (byKeys ? "picked by keys: " : "clicked: ") + names[round]);
        ASSERT_TRUE (pumpUntil ([&] { return templates->isShowing() && juce::Component::getCurrentlyModalComponent() == nullptr; }));

        juce::Component* dialog = nullptr;
        if (byKeys)
        {
            const auto button = templates->getScreenBounds().getCentre();
            hands.click (button.x, button.y);
            ASSERT_TRUE (pumpUntil ([&] { return menuItem ("SAVE CURRENT...") != nullptr; })) << "no TEMPLATES menu";
            // The keys reach the window that has the focus, which the click gave it.
            ASSERT_TRUE (pumpUntil ([&] { return focused (&held.window); }));
            hands.press (RealInput::upKey);
            hands.press (RealInput::upKey);
            hands.press (RealInput::returnKey);
            ASSERT_TRUE (pumpUntil ([&] {
                dialog = juce::Component::getCurrentlyModalComponent();
                return dialog != nullptr && dialog->getName() == "SAVE DIP TEMPLATE" && focused (dialog);
            })) << "no SAVE DIP TEMPLATE window";
        }
        else
        {
            dialog = openFromMenu (hands, *templates, "SAVE CURRENT...", "SAVE DIP TEMPLATE");
            ASSERT_NE (dialog, nullptr) << "no SAVE DIP TEMPLATE window";
        }
        // The user types once the window shows with the focus, as the manager gives it.
        hands.type (names[round]);
        hands.press (RealInput::returnKey);

        ASSERT_TRUE (pumpUntil ([&] {
            return juce::Component::getCurrentlyModalComponent() == nullptr && e.dipTemplates.size() == round + 1;
        })) << "nothing saved";
        EXPECT_EQ (e.dipTemplates.back().name, juce::String (names[round]).toUpperCase());
    }
}

// SAVE PRESET... into a folder of the user's (a name holding a slash takes the
// chooser into it), then SAVE PRESET... and OPEN PRESET... again: each opens in
// the preset folder with the current preset's name, and what they save shows
// in MY PRESETS.
void savePresetsUnderTheManager()
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        return; // the system's own chooser, which is not the framework's to drive
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    EditorUnderTheManager held;
    auto& e = *held.rig.editor;
    const auto presetFolder = VellBrisancaProcessor::getUserPresetFolder();

    struct Round
    {
        const char* item;
        const char* window;
        const char* typed; // nothing: the name offered is kept
        int returns;       // a folder typed into the name is entered with the first
        const char* written;
        const char* status;
    };
    const Round rounds[] {
        { "SAVE PRESET...", "Save a VELL BRISANCA preset", "sub/first", 2, "sub/first.xml", "SAVED  |  FIRST" },
        { "SAVE PRESET...", "Save a VELL BRISANCA preset", "second", 1, "second.xml", "SAVED  |  SECOND" },
        { "OPEN PRESET...", "Open a VELL BRISANCA preset", nullptr, 1, "second.xml", "PRESET  |  SECOND" },
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.item + juce::String (" ") + (round.typed != nullptr ? round.typed : ""));
        ASSERT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        e.status.clear();
        auto* browser = openPresetChooser (hands, e, round.item, round.window);
        ASSERT_NE (browser, nullptr) << "no " << round.window << " window";
        EXPECT_EQ (browser->getRoot(), presetFolder);
        EXPECT_EQ (browser->getSelectedFile (0), presetFolder.getChildFile (e.processor.presetName + ".xml"));

        if (round.typed != nullptr)
            hands.type (round.typed);
        for (int i = 0; i < round.returns; ++i)
        {
            // The folder typed is entered before the name is taken.
            ASSERT_TRUE (pumpUntil ([&] { return i == 0 || browser->getRoot() == presetFolder.getChildFile ("sub"); }));
            hands.press (RealInput::returnKey);
        }
        ASSERT_TRUE (pumpUntil ([&] { return e.status.isNotEmpty(); })) << "nothing done";
        EXPECT_EQ (e.status, round.status);
        EXPECT_TRUE (presetFolder.getChildFile (round.written).existsAsFile());
    }
    EXPECT_TRUE (ui::presetMenu (e.processor.presetName, presetFolder).files.contains (presetFolder.getChildFile ("second.xml")));
}

// A user preset picked from MY PRESETS and saved again with Return stays one
// preset: SAVE PRESET... offers the name as it stands, however it is spelt
// and however long (one starting "~" too, which the framework's chooser gives
// back as a home folder's path, and one with spaces around it), and Return
// replaces it once asked.
void saveThePresetPickedUnderTheManager()
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        return; // the system's own chooser, which is not the framework's to drive
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    EditorUnderTheManager held;
    auto& e = *held.rig.editor;
    const auto presetFolder = VellBrisancaProcessor::getUserPresetFolder();
    ASSERT_TRUE (presetFolder.createDirectory());

    const juce::String longName = "A pad named at length: " + juce::String::repeatedString ("warm, ", 18) + "end";
    ASSERT_EQ (longName.length(), 134);
    for (const auto& name : { juce::String ("C# minor pad; warm @ 90"), longName + "!", juce::String ("~pad"), juce::String (" lead ") })
    {
        SCOPED_TRACE (name);
        const juce::File preset (presetFolder.getFullPathName() + "/" + name + ".xml");
        ASSERT_TRUE (e.processor.saveUserPreset (preset));
        ASSERT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        pickUserPreset (e.processor, preset, [] (const juce::String&) {});
        ASSERT_EQ (e.processor.presetName, name);
        // What the save writes over, so that the test sees it written there.
        ASSERT_TRUE (preset.replaceWithText ("stale"));
        const auto presetsBefore = presetFolder.findChildFiles (juce::File::findFiles, false, "*.xml").size();

        e.status.clear();
        auto* browser = openPresetChooser (hands, e, "SAVE PRESET...", "Save a VELL BRISANCA preset");
        ASSERT_NE (browser, nullptr) << "no chooser";
        // The framework's chooser reads the name offered, as it reads any typed.
        EXPECT_EQ (placedChoice (browser->getSelectedFile (0), presetFolder), preset);
        hands.press (RealInput::returnKey);

        juce::Component* replace = nullptr;
        ASSERT_TRUE (pumpUntil ([&] {
            replace = juce::Component::getCurrentlyModalComponent();
            return replace != nullptr && replace->getName() == "REPLACE PRESET" && focused (replace);
        })) << "not asked to replace the preset: " << e.status;
        hands.press (RealInput::returnKey);
        ASSERT_TRUE (pumpUntil ([&] { return e.status.isNotEmpty(); })) << "nothing saved";
        EXPECT_EQ (e.status, "SAVED  |  " + name.toUpperCase());
        EXPECT_NE (preset.loadFileAsString(), "stale") << "saved elsewhere";
        EXPECT_EQ (presetFolder.findChildFiles (juce::File::findFiles, false, "*.xml").size(), presetsBefore);
        EXPECT_EQ (e.processor.presetName, name);
    }
}

// The same in the standalone app, by keys from the preset menu a click on the
// preset display opens: " lead " picked from MY PRESETS, then SAVE PRESET...,
// Return on the name offered and REPLACE once asked write over that preset,
// and no other file is made beside it.
void saveThePresetPickedInTheStandalone()
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        return; // the system's own chooser, which is not the framework's to drive
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    const auto presetFolder = VellBrisancaProcessor::getUserPresetFolder();
    const auto preset = presetFolder.getChildFile (" lead .xml");
    {
        VellBrisancaProcessor written;
        ASSERT_TRUE (written.saveUserPreset (preset));
    }
    const auto presetsThere = [&] {
        juce::StringArray names;
        for (const auto& f : presetFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        return names;
    };
    ASSERT_EQ (presetsThere(), juce::StringArray (" lead .xml"));

    Started app ({ standaloneApp().getFullPathName().toStdString() }, {});
    int left = 0, top = 0;
    const auto mainWindowFocused = [&] { return hands.findWindow ("VELL BRISANCA", left, top) && hands.hasFocus ("VELL BRISANCA"); };
    // Opens the preset menu with a click on the display (the editor at its
    // first size, below the window's border and title bar), the pointer then
    // leaving it so that only the keys light its items, and picks the item
    // `ups` up from its foot (OPEN PRESET..., SAVE PRESET..., MY PRESETS), or
    // the first of that item's submenu.
    const auto menuShown = [&] {
        int menuLeft = 0, menuTop = 0;
        return hands.findWindow ("menu", menuLeft, menuTop);
    };
    const auto pickFromPresetMenu = [&] (int ups, bool inSubmenu) {
        if (! waitUntil ([&] { return (mainWindowFocused() && ! menuShown()) || ! app.running(); }) || ! app.running())
            return ::testing::AssertionFailure() << "no app window";
        hands.click (left + 4 + 274 + 85, top + 30 + 14 + 14);
        if (! waitUntil (menuShown))
            return ::testing::AssertionFailure() << "no preset menu";
        hands.moveTo (left + 900, top + 600);
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the user reads the menu
        for (int i = 0; i < ups; ++i)
            hands.press (RealInput::upKey);
        if (inSubmenu)
            hands.press (RealInput::rightKey);
        hands.press (RealInput::returnKey);
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE (pickFromPresetMenu (3, true)) << "picking MY PRESETS >  lead ";
    ASSERT_TRUE (pickFromPresetMenu (2, false)) << "picking SAVE PRESET...";
    ASSERT_TRUE (waitUntil ([&] { return hands.hasFocus ("Save a VELL BRISANCA preset"); })) << "no save chooser";
    // The preset was loaded when the menu was picked from again: what the
    // save writes over is marked, so that the test sees it written there.
    ASSERT_TRUE (preset.replaceWithText ("stale"));
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the user reads the window
    hands.press (RealInput::returnKey);
    ASSERT_TRUE (waitUntil ([&] { return hands.hasFocus ("REPLACE PRESET") || presetsThere().size() > 1; }))
        << "not asked to replace the preset: " << presetsThere().joinIntoString (", ");
    ASSERT_TRUE (hands.hasFocus ("REPLACE PRESET")) << "saved beside it: " << presetsThere().joinIntoString (", ");
    hands.press (RealInput::returnKey);
    ASSERT_TRUE (waitUntil ([&] { return preset.loadFileAsString() != "stale"; })) << "not saved over";
    EXPECT_EQ (presetsThere(), juce::StringArray (" lead .xml"));
    const auto saved = juce::parseXML (preset.loadFileAsString());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetName"), " lead ");
}

// The standalone app's OPTIONS > Save current state... and Load a saved
// state..., picked by keys from the menu its Options button opens, where the
// name offered is the last state file's, or Documents. A user reads the window
// a moment before typing into it.
void saveStatesInTheStandalone()
{
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    {
        VellBrisancaProcessor written;
        written.presetName = "FROM A FILE";
        juce::MemoryBlock state;
        written.getStateInformation (state);
        ASSERT_TRUE (home.getChildFile ("otherstate").replaceWithData (state.getData(), state.getSize()));
    }
    const auto presetNameIn = [] (const juce::File& file) {
        juce::MemoryBlock state;
        file.loadFileAsData (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml == nullptr ? juce::String ("(no state)") : xml->getStringAttribute ("presetName");
    };

    Started app ({ standaloneApp().getFullPathName().toStdString() }, {});
    int left = 0, top = 0;
    const auto mainWindowFocused = [&] { return hands.findWindow ("VELL BRISANCA", left, top) && hands.hasFocus ("VELL BRISANCA"); };
    struct Round
    {
        // Up from the foot of the menu (Reset to default state, Load a saved
        // state..., Save current state...), whether the first item, under the
        // pointer as the menu opens, is lit or none is.
        int ups;
        const char* window;
        const char* typed;
        bool saves;
    };
    const Round rounds[] { { 3, "Save current state", "mystate", true }, { 2, "Load a saved state", "otherstate", false },
                           { 3, "Save current state", "loaded", true } };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE (juce::String (round.window) + ": " + round.typed);
        ASSERT_TRUE (waitUntil ([&] { return mainWindowFocused() || ! app.running(); }) && app.running()) << "no app window";
        // The Options button sits at the left of the window's title bar; the
        // menu opens under the pointer, which then leaves it, so that only
        // the keys light its items.
        hands.click (left + 38, top + 15);
        ASSERT_TRUE (waitUntil ([&] {
            int menuLeft = 0, menuTop = 0;
            return hands.findWindow ("menu", menuLeft, menuTop);
        })) << "no OPTIONS menu";
        hands.moveTo (left + 600, top + 400);
        for (int i = 0; i < round.ups; ++i)
            hands.press (RealInput::upKey);
        hands.press (RealInput::returnKey);
        ASSERT_TRUE (waitUntil ([&] { return hands.hasFocus (round.window); })) << "no " << round.window << " window";
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the user reads the window
        hands.type (round.typed);
        hands.press (RealInput::returnKey);
        // Saved under the name typed, or under the name offered.
        if (round.saves)
        {
            ASSERT_TRUE (waitUntil ([&] { return home.getChildFile (round.typed).exists() || home.getChildFile ("Documents").exists(); }))
                << "nothing saved";
            ASSERT_TRUE (home.getChildFile (round.typed).existsAsFile()) << "saved under the name offered, Documents";
        }
    }
    EXPECT_FALSE (home.getChildFile ("Documents").exists());
    EXPECT_EQ (presetNameIn (home.getChildFile ("mystate")), "INIT");
    EXPECT_EQ (presetNameIn (home.getChildFile ("loaded")), "FROM A FILE") << "the state typed was loaded";
}

// Runs the test once more on a display of its own under openbox; the run's
// output is the failure's message.
void runUnderTheManager()
{
    const auto xvfb = onPath ("Xvfb");
    const auto openbox = onPath ("openbox");
    ASSERT_FALSE (xvfb.empty()) << "Xvfb is missing: scripts/install-deps.sh installs it";
    ASSERT_FALSE (openbox.empty()) << "openbox is missing: scripts/install-deps.sh installs it";

    // A display of the test's own, on the first number free.
    const int quiet = open ("/dev/null", O_WRONLY);
    int chosen[2] = { -1, -1 };
    ASSERT_EQ (pipe (chosen), 0);
    Started server ({ xvfb, "-displayfd", std::to_string (chosen[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
                    {}, quiet, chosen[1]);
    close (chosen[1]);
    const int number = displayNumber (chosen[0]);
    close (chosen[0]);
    ASSERT_GE (number, 0) << "Xvfb did not start";
    const auto display = ":" + std::to_string (number);

    // Its window manager, once it has taken the screen.
    Started manager ({ openbox, "--sm-disable" }, { "DISPLAY=" + display }, quiet);
    close (quiet);
    auto* x = XOpenDisplay (display.c_str());
    ASSERT_NE (x, nullptr);
    const auto screenManager = XInternAtom (x, "WM_S0", 0);
    const bool managed = waitUntil ([&] { return XGetSelectionOwner (x, screenManager) != 0 || ! manager.running(); },
                                    hangWatchdogSeconds, 20);
    const bool managing = managed && XGetSelectionOwner (x, screenManager) != 0;
    XCloseDisplay (x);
    ASSERT_TRUE (managing) << "openbox did not take the display";

    // This test once more, there.
    const auto log = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("under-manager.log");
    const int output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (output, 0);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    Started run ({ vell::testkit::thisProgram(),
                   std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name() },
                 { "DISPLAY=" + display, std::string (underManager) + "=1" }, output);
    close (output);
    const int exitCode = run.wait (2.0 * hangWatchdogSeconds);
    run.stop();
    manager.stop();
    server.stop();
    EXPECT_EQ (exitCode, 0) << log.loadFileAsString();
}

// Runs `steps` when this is the run under the manager, else the test once
// more there.
void underTheManager (void (*steps)())
{
    if (std::getenv (underManager) != nullptr)
        return steps();
    runUnderTheManager();
}
} // namespace

TEST (DialogUnderWindowManager, TheNameTypedIsTheNameSaved) { underTheManager (typeNamesUnderTheManager); }

TEST (DialogUnderWindowManager, ThePresetChoosersOpenInThePresetFolderAndSaveTheNameTyped)
{
    underTheManager (savePresetsUnderTheManager);
}

TEST (DialogUnderWindowManager, ThePresetPickedIsSavedAgainUnderItsOwnName) { underTheManager (saveThePresetPickedUnderTheManager); }

TEST (DialogUnderWindowManager, ThePresetPickedInTheStandaloneIsSavedOverItself)
{
    if (std::getenv (underManager) == nullptr)
        if (const auto why = whyStandaloneCannotRun (standaloneApp()); why.isNotEmpty())
            GTEST_SKIP() << why;
    underTheManager (saveThePresetPickedInTheStandalone);
}

TEST (DialogUnderWindowManager, TheStandalonesStateChoosersSaveAndLoadTheNameTyped)
{
    if (std::getenv (underManager) == nullptr)
        if (const auto why = whyStandaloneCannotRun (standaloneApp()); why.isNotEmpty())
            GTEST_SKIP() << why;
    underTheManager (saveStatesInTheStandalone);
}
