// The test program's copy of the framework's XEmbedComponent, which holds a
// hosted plug-in's editor: a resize message it posted finds the component
// deleted meanwhile and leaves it alone.

#include "tests/Waiting.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace juce
{
// How the framework's windowing hands X events to the embedding components.
bool juce_handleXEmbedEvent (ComponentPeer*, void*);
} // namespace juce

TEST (XEmbedComponent, AResizeThatArrivesAfterTheComponentWentIsIgnored)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs the test run's X server";

    // A foreign window, as a plug-in's editor makes one.
    auto* x = XOpenDisplay (display);
    ASSERT_NE (x, nullptr);
    const auto client = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 300, 200, 0, 0, 0);
    XSync (x, False);

    // Embedded in a component that does not follow the client's size: each
    // ConfigureNotify of the client posts a resize for later.
    auto embed = std::make_unique<juce::XEmbedComponent> (client, false, false);
    XEvent configure {};
    configure.type = ConfigureNotify;
    configure.xconfigure.window = client;
    configure.xconfigure.event = client;
    configure.xconfigure.width = 320;
    configure.xconfigure.height = 240;
    EXPECT_TRUE (juce::juce_handleXEmbedEvent (nullptr, &configure));

    // The host closes the editor before the message runs; the messages queued
    // so far all run before this one.
    embed.reset();
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    EXPECT_TRUE (vell::testkit::pumpUntil ([&] { return ran->load(); }));

    XDestroyWindow (x, client);
    XCloseDisplay (x);
}
