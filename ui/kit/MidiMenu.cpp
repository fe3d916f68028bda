#include "ui/kit/MidiMenu.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/ShowMenu.h"

namespace vell::brisanca::ui
{
namespace
{
// The first slot holding `target`, or -1.
int firstLink (const vell::MidiMap& map, int target)
{
    for (int slot = 0; slot < vell::MidiMap::numSlots; ++slot)
        if (map.links[(size_t) slot].load() == target + 1)
            return slot;
    return -1;
}
} // namespace

juce::PopupMenu midiMenu (const VellBrisancaProcessor& processor, int target)
{
    const auto& map = *processor.midiMap;
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (MidiMenuItem::learn, "MIDI LEARN  -  then move a knob or fader on your controller");
    if (const int slot = firstLink (map, target); slot >= 0)
        menu.addItem (MidiMenuItem::forget, "FORGET MIDI  (CC " + juce::String (slot % 128) + ", channel "
                                                + juce::String (slot / 128 + 1) + ")");
    if (map.learnTarget.load() >= 0)
        menu.addItem (MidiMenuItem::cancel, "CANCEL MIDI LEARN");
    return menu;
}

void handleMidiMenu (VellBrisancaProcessor& processor, int target, int result, const StatusCallback& onStatus)
{
    auto& map = *processor.midiMap;
    const auto name = processor.describeMidiTarget (target);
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
        default:
            return;
    }
    if (onStatus)
        onStatus (status);
}

void showMidiMenu (VellBrisancaProcessor& processor, int target, juce::Component& component, StatusCallback onStatus)
{
    showMenu (midiMenu (processor, target), juce::PopupMenu::Options().withTargetComponent (&component), component,
              [&processor, target, onStatus = std::move (onStatus)] (int result) {
                  handleMidiMenu (processor, target, result, onStatus);
              });
}
} // namespace vell::brisanca::ui
