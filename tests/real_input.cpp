/*
 * Sends key presses, clicks and pointer moves to a live X server through the XTest extension, and
 * finds windows by title. The constructor opens the connection and turns auto-repeat off for the
 * whole server; the destructor releases keys still down, restores auto-repeat and disconnects.
 * Each method that sends input ends in XSync, so the server has handled the events on return,
 * though the receiving program may not have.
 */
#include "tests/RealInput.h"

#include "tests/XWindows.h"

#include <X11/extensions/XTest.h>

namespace vell::testkit
{
namespace
{
    ::Display* x (void* display) { return static_cast<::Display*> (display); }
} // namespace

RealInput::RealInput() : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;
    XKeyboardState state {};
    XGetKeyboardControl (x (display), &state);
    // Read before switching off, so that the destructor turns auto-repeat back on only if it was
    // on.
    repeated = state.global_auto_repeat == AutoRepeatModeOn;
    XAutoRepeatOff (x (display));
    XSync (x (display), False);
}

RealInput::~RealInput()
{
    if (display == nullptr)
        return;
    // Loops over a copy, because key() erases from held and would invalidate the iterator.
    for (const int k : std::set<int> (held))
        key (k, false);
    if (repeated)
        XAutoRepeatOn (x (display));
    XCloseDisplay (x (display));
}

void RealInput::key (int key, bool down)
{
    if (down)
        held.insert (key);
    else
        held.erase (key);
    XTestFakeKeyEvent (x (display), XKeysymToKeycode (x (display), (KeySym) key), down ? True : False, CurrentTime);
    XSync (x (display), False);
}

void RealInput::type (const char* letters)
{
    for (auto* c = letters; *c != 0; ++c)
        press (*c);
}

void RealInput::press (int k)
{
    key (k, true);
    key (k, false);
}

void RealInput::click (int left, int top)
{
    XTestFakeMotionEvent (x (display), -1, left, top, CurrentTime);
    XTestFakeButtonEvent (x (display), 1, True, CurrentTime);
    XTestFakeButtonEvent (x (display), 1, False, CurrentTime);
    XSync (x (display), False);
}

void RealInput::moveTo (int left, int top)
{
    XTestFakeMotionEvent (x (display), -1, left, top, CurrentTime);
    XSync (x (display), False);
}

bool RealInput::findWindow (const char* title, int& left, int& top)
{
    const auto root = DefaultRootWindow (x (display));
    const auto window = findWindowNamed (x (display), root, title);
    ::Window child = 0;
    // The window's own corner (0, 0) becomes root coordinates, the ones click and moveTo take.
    return window != 0 && XTranslateCoordinates (x (display), window, root, 0, 0, &left, &top, &child) != 0;
}

bool RealInput::hasFocus (const char* title)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (x (display), &focus, &revert);
    return focus != 0 && focus == findWindowNamed (x (display), DefaultRootWindow (x (display)), title);
}
} // namespace vell::testkit
