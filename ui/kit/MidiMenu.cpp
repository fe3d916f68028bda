/*
 * Builds the MIDI link menu for one target, shows it, and turns the chosen item into a change of
 * the MIDI map plus a status text. The map is read when the menu is built and fetched again when
 * the choice arrives, so nothing about the links is carried between the two steps.
 */
#include "ui/kit/MidiMenu.h"

#include "processor/ControlPort.h"
#include "processor/MidiMap.h"
#include "ui/kit/ShowMenu.h"

namespace vell::brisanca::ui
{
namespace
{
// The first slot holding `target`, or -1.
int firstLink (const vell::MidiMap& map, int target)
{
    // Entries hold the target plus one, so an entry of 0 matches no target from 0 up. Target 7 is
    // found as 8.
    for (int slot = 0; slot < vell::MidiMap::numSlots; ++slot)
        if (map.links[(size_t) slot].load() == target + 1)
            return slot;
    return -1;
}
} // namespace

juce::PopupMenu midiMenu (const ControlPort& port, int target)
{
    const auto& map = port.midiLinks();
    juce::PopupMenu menu;
    menu.addSectionHeader (port.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (MidiMenuItem::learn, "MIDI LEARN  -  then move a knob or fader on your controller");
    // The slot number encodes both parts: slot 203 reads as CC 75 (203 % 128) on channel 2 (203 /
    // 128 + 1). Only the first link is named, even if the target has several.
    if (const int slot = firstLink (map, target); slot >= 0)
        menu.addItem (MidiMenuItem::forget, "FORGET MIDI  (CC " + juce::String (slot % 128) + ", channel "
                                                + juce::String (slot / 128 + 1) + ")");
    // A waiting learn can be cancelled from the menu of any target, not just the one it waits for.
    if (map.learnTarget.load() >= 0)
        menu.addItem (MidiMenuItem::cancel, "CANCEL MIDI LEARN");
    return menu;
}

void handleMidiMenu (ControlPort& port, int target, int result, const StatusCallback& onStatus)
{
    auto& map = port.midiLinks();
    const auto name = port.describeMidiTarget (target);
    juce::String status;

    switch (result)
    {
        case MidiMenuItem::learn:
            map.learnTarget.exchange (target);
            status = "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER";
            break;
        case MidiMenuItem::forget:
            map.forget (target);
            status = "MIDI  |  " + name + "  |  FORGOTTEN";
            break;
        case MidiMenuItem::cancel:
            map.learnTarget.exchange (-1);
            status = "MIDI LEARN  |  CANCELLED";
            break;
        // Returning here skips the callback, so a dismissed menu leaves the status line as it was.
        default:
            return;
    }
    if (onStatus)
        onStatus (status);
}

void showMidiMenu (ControlPort& port, int target, juce::Component& component, StatusCallback onStatus)
{
    // The menu can close after its component and the processor behind it are
    // gone (the editor closed while it was open): then it does nothing.
    showMenu (midiMenu (port, target), juce::PopupMenu::Options().withTargetComponent (&component), component,
              [&port, target, owner = juce::Component::SafePointer<juce::Component> (&component), onStatus = std::move (onStatus)] (int result) {
                  if (owner != nullptr)
                      handleMidiMenu (port, target, result, onStatus);
              });
}
} // namespace vell::brisanca::ui
