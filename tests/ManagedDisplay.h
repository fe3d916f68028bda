#pragma once

// An X display of a test's own, with openbox managing it, as a user's desktop
// has: a new window there gets the system's focus only when the manager gives
// it, and the manager reparents and decorates every top-level window.

#include "tests/StartedProgram.h"
#include "tests/Waiting.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// The calls of the X library read here, declared as the library does.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    int XCloseDisplay (_XDisplay*);
    unsigned long XInternAtom (_XDisplay*, const char*, int);
    unsigned long XGetSelectionOwner (_XDisplay*, unsigned long);
}

namespace vell::testkit
{
// The program `name` found on PATH, or empty.
inline std::string onPath (const char* name)
{
    const auto* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/bin:/bin", ":", ""))
        if (const auto file = juce::File (folder).getChildFile (name); folder.isNotEmpty() && file.existsAsFile())
            return file.getFullPathName().toStdString();
    return {};
}

// Reads the number of the display Xvfb chose from `fd`; -1 when none came.
inline int displayNumber (int fd)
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

// Xvfb on the first display number free, and openbox on it once openbox has
// taken the screen. Both end with the object.
class ManagedDisplay
{
public:
    ManagedDisplay()
    {
        const auto xvfb = onPath ("Xvfb");
        const auto openbox = onPath ("openbox");
        if (xvfb.empty() || openbox.empty())
        {
            why = (xvfb.empty() ? "Xvfb" : "openbox") + std::string (" is missing: scripts/install-deps.sh installs it");
            return;
        }

        const int quiet = open ("/dev/null", O_WRONLY);
        int chosen[2] = { -1, -1 };
        if (pipe (chosen) != 0)
        {
            why = "no pipe";
            return;
        }
        server.emplace (std::vector<std::string> { xvfb, "-displayfd", std::to_string (chosen[1]), "-screen", "0",
                                                   "1280x1024x24", "-nolisten", "tcp" },
                        std::vector<std::string> {}, quiet, chosen[1]);
        close (chosen[1]);
        const int number = displayNumber (chosen[0]);
        close (chosen[0]);
        if (number < 0)
        {
            close (quiet);
            why = "Xvfb did not start";
            return;
        }
        name = ":" + std::to_string (number);

        manager.emplace (std::vector<std::string> { openbox, "--sm-disable" },
                         std::vector<std::string> { "DISPLAY=" + name }, quiet);
        close (quiet);
        auto* x = XOpenDisplay (name.c_str());
        if (x == nullptr)
        {
            why = "the display " + name + " does not open";
            return;
        }
        const auto screenManager = XInternAtom (x, "WM_S0", 0);
        const bool managed = waitUntil ([&] { return XGetSelectionOwner (x, screenManager) != 0 || ! manager->running(); },
                                        hangWatchdogSeconds, 20);
        const bool managing = managed && XGetSelectionOwner (x, screenManager) != 0;
        XCloseDisplay (x);
        if (! managing)
            why = "openbox did not take the display";
    }

    ~ManagedDisplay()
    {
        if (manager)
            manager->stop();
        if (server)
            server->stop();
    }

    // Empty when the display is up and managed, else why not.
    std::string why;
    // The display's name, ":N".
    std::string name;

private:
    std::optional<Started> server, manager;
};
} // namespace vell::testkit
