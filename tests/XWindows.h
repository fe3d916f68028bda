#pragma once

// A program's windows on the X display, found by their titles. Only for
// sources that take the X library's headers in themselves: its macros (None,
// KeyPress, Bool) clash with names of the framework's.

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

namespace vell::testkit
{
// The process that made a window, from the property the framework sets; 0 when unknown.
inline pid_t processOfWindow (::Display* display, ::Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                            &type, &format, &count, &remaining, &data) == Success && data != nullptr)
    {
        if (format == 32 && count == 1)
            pid = (pid_t) *reinterpret_cast<unsigned long*> (data);
        XFree (data);
    }
    return pid;
}

// The first window under `window` whose title is `name` (and, unless `owner`
// is 0, made by that process), or 0.
inline ::Window findWindowNamed (::Display* display, ::Window window, const char* name, pid_t owner = 0)
{
    // The framework writes the title as UTF-8, which XFetchName does not return.
    XTextProperty title {};
    if (XGetWMName (display, window, &title) != 0 && title.value != nullptr)
    {
        const bool match = juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) == name;
        XFree (title.value);
        if (match && (owner == 0 || processOfWindow (display, window) == owner))
            return window;
    }

    ::Window rootReturn, parentReturn;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    ::Window found = 0;
    if (XQueryTree (display, window, &rootReturn, &parentReturn, &children, &numChildren) != 0)
    {
        for (unsigned int i = 0; i < numChildren && found == 0; ++i)
            found = findWindowNamed (display, children[i], name, owner);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace vell::testkit
