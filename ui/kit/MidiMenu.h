#pragma once

// The right-click menu that links a MIDI target (a parameter index, or
// 100000 + a MIDI action) to a controller: learn one, forget the target's
// links, or cancel a learn that is waiting.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
using StatusCallback = std::function<void (const juce::String&)>;

struct MidiMenuItem
{
    enum Id : int
    {
        learn = 1,
        forget = 2,
        cancel = 3,
    };
};

// The menu for `target` as it stands in the MIDI map now.
juce::PopupMenu midiMenu (const ControlPort& port, int target);

// Carries out a result of the menu for `target`; 0 (dismissed) does nothing.
// The status line goes to `onStatus` when it is set.
void handleMidiMenu (ControlPort& port, int target, int result, const StatusCallback& onStatus);

// Shows the menu attached to `component`, in its look, and returns at once;
// the choice is carried out when it is made.
void showMidiMenu (ControlPort& port, int target, juce::Component& component, StatusCallback onStatus);
} // namespace vell::brisanca::ui
