#pragma once

// Real key and pointer events through the X server's test extension, as a
// user's hands give them: keys reach the window that has the system's
// keyboard focus, clicks the window under the pointer. Nothing of X shows
// here, so its macros stay out of the tests that use it.

#include <set>

namespace vell::testkit
{
class RealInput
{
public:
    // Keys beside the letters, which name themselves.
    static constexpr int returnKey = 0xff0d;
    static constexpr int escapeKey = 0xff1b;
    static constexpr int upKey = 0xff52;
    static constexpr int rightKey = 0xff53;

    // Opens the display the tests run on; the server's key repeat is off
    // while this lives, so a held key goes down once. Keys still held when it
    // goes are let go.
    RealInput();
    ~RealInput();
    RealInput (const RealInput&) = delete;
    RealInput& operator= (const RealInput&) = delete;

    bool opened() const { return display != nullptr; }

    // `key` is a lower-case letter, a digit, a space or one of the keys above.
    void key (int key, bool down);
    void type (const char* letters);
    // A key pressed and let go.
    void press (int key);
    // A left click at (x, y) on the screen.
    void click (int x, int y);
    // The pointer moved to (x, y), no button held.
    void moveTo (int x, int y);

    // What a user sees of the windows of any program on the display: whether
    // a window titled `title` shows, with its top left on the screen, and
    // whether it has the keyboard focus.
    bool findWindow (const char* title, int& left, int& top);
    bool hasFocus (const char* title);

private:
    void* display = nullptr;
    bool repeated = false;
    std::set<int> held;
};
} // namespace vell::testkit
