// A name typed into the SAVE DIP TEMPLATE window is the name saved under a
// window manager too. There a new window gets the system's focus only when
// the manager gives it, some time after it is mapped, so the dialog cannot
// take the keyboard as it opens. The test runs itself once more on an X
// display of its own with openbox managing it; there it opens the dialog from
// the TEMPLATES menu as a user does, by a click on SAVE CURRENT... and by the
// arrow keys, types a name once the dialog has the focus and presses Return.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "tests/RealInput.h"
#include "tests/StartedProgram.h"
#include "tests/Waiting.h"
#include "tools/DipTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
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

// The second run: the editor in a window of its own, as the standalone holds it.
void typeNamesUnderTheManager()
{
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    EditorRig rig;
    auto& e = *rig.editor;
    juce::DocumentWindow window ("VELL BRISANCA", juce::Colours::black,
                                 juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton);
    window.setContentNonOwned (&e, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    e.showPage (VellBrisancaEditor::PageId::dips);
    auto* templates = findIn<juce::Button> (e, [] (juce::Button& b) { return b.getButtonText() == "TEMPLATES"; });
    ASSERT_NE (templates, nullptr);

    const auto focused = [] (juce::Component* c) { return c != nullptr && c->getPeer() != nullptr && c->getPeer()->isFocused(); };
    const auto menuItem = [] (const juce::String& text) -> juce::Component* {
        auto* menu = openMenuWindow();
        return menu == nullptr ? nullptr : findIn<juce::Component> (*menu, [&] (juce::Component& c) {
            auto* item = c.getAccessibilityHandler();
            return &c != menu && item != nullptr && item->getTitle() == text;
        });
    };

    // Each way three times, in turns. By keys, Up twice from the foot of the
    // menu passes DELETE (there once a template is, as the first round saves
    // one) and stops on SAVE CURRENT....
    const char* const names[] { "wind one", "wind two", "wind three", "wind four", "wind five", "wind six" };
    for (size_t round = 0; round < std::size (names); ++round)
    {
        const bool byKeys = round % 2 == 1;
        SCOPED_TRACE (juce::String (byKeys ? "picked by keys: " : "clicked: ") + names[round]);
        ASSERT_TRUE (pumpUntil ([&] { return templates->isShowing() && juce::Component::getCurrentlyModalComponent() == nullptr; }));

        const auto button = templates->getScreenBounds().getCentre();
        hands.click (button.x, button.y);
        ASSERT_TRUE (pumpUntil ([&] { return menuItem ("SAVE CURRENT...") != nullptr; })) << "no TEMPLATES menu";
        if (byKeys)
        {
            // The keys reach the window that has the focus, which the click gave it.
            ASSERT_TRUE (pumpUntil ([&] { return focused (&window); }));
            hands.press (RealInput::upKey);
            hands.press (RealInput::upKey);
            hands.press (RealInput::returnKey);
        }

        // A click the menu takes for the end of the one that opened it (it
        // passes over any in its first quarter second) does nothing: the
        // user clicks again, each half second while the menu stays open.
        juce::Component* dialog = nullptr;
        auto nextClick = std::chrono::steady_clock::now();
        ASSERT_TRUE (pumpUntil ([&] {
            dialog = juce::Component::getCurrentlyModalComponent();
            if (dialog != nullptr && dialog->getName() == "SAVE DIP TEMPLATE")
                return true;
            if (auto* item = menuItem ("SAVE CURRENT..."); ! byKeys && item != nullptr && std::chrono::steady_clock::now() >= nextClick)
            {
                const auto at = item->getScreenBounds().getCentre();
                hands.click (at.x, at.y);
                nextClick += std::chrono::milliseconds (500);
            }
            return false;
        })) << "no SAVE DIP TEMPLATE window";
        // The user types once the window shows with the focus, as the manager gives it.
        ASSERT_TRUE (pumpUntil ([&] { return focused (dialog); }));
        hands.type (names[round]);
        hands.press (RealInput::returnKey);

        ASSERT_TRUE (pumpUntil ([&] {
            return juce::Component::getCurrentlyModalComponent() == nullptr && e.dipTemplates.size() == round + 1;
        })) << "nothing saved";
        EXPECT_EQ (e.dipTemplates.back().name, juce::String (names[round]).toUpperCase());
    }
    window.clearContentComponent();
}
} // namespace

TEST (DialogUnderWindowManager, TheNameTypedIsTheNameSaved)
{
    if (std::getenv (underManager) != nullptr)
        return typeNamesUnderTheManager();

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
