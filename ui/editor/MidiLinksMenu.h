#pragma once

// The MIDI menu of the top row: the learned controller links, cancelling a
// waiting learn, forgetting every link, the input channel, program changes
// and, in the standalone application, the device settings.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
struct MidiLinksItem
{
    enum Id : int
    {
        forgetAll = 1,
        cancelLearn = 2,
        omni = 1000, // 1000 + n: listen on channel n
        programChange = 1020,
        ports = 1041,
        hostPorts = 1063,
    };
};

inline constexpr int maxLinkLines = 48;

// The menu as the map and the settings stand now; `standalone` tells whether
// the standalone application's holder is there to own the devices.
juce::PopupMenu midiLinksMenu (const VellBrisancaProcessor& processor, bool standalone);

// Carries out a chosen id and posts its line to `status`; `openPorts` opens
// the standalone's device settings. Any other id (0: dismissed) does nothing.
// Returns true when the editor should repaint (the links changed).
bool handleMidiLinks (VellBrisancaProcessor& processor, int id, const std::function<void (const juce::String&)>& status,
                      const std::function<void()>& openPorts);
} // namespace vell::brisanca::ui
