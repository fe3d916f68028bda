/*
 * Shows the MIDI state as a popup menu and carries out what is picked from it. midiLinksMenu only
 * reads the processor, while handleMidiLinks changes its map, its channel or its program change
 * switch according to the id. Both share the ids of MidiLinksItem, so a new item that can be
 * picked needs a branch in the handler too. The handler works from the state at the time of the
 * pick, not from what the menu showed.
 */
#include "ui/editor/MidiLinksMenu.h"

#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca::ui
{
namespace
{
juce::String channelName (int channel) { return channel == 0 ? juce::String ("OMNI") : juce::String (channel); }

// Reads the settings back from the processor, so a caller must store the new value before asking
// for the line.
juce::String settingsLine (const VellBrisancaProcessor& processor)
{
    return "MIDI  |  CHANNEL " + channelName (processor.midiChannel.load()) + "  |  PROGRAM CHANGE "
           + (processor.programChange.load() ? "ON" : "OFF");
}
} // namespace

juce::PopupMenu midiLinksMenu (const VellBrisancaProcessor& processor, bool standalone)
{
    const auto links = processor.midiMap->getLinks();
    // A target of 0 or more is waiting for a controller; cancelling stores -1.
    const bool learning = processor.midiMap->learnTarget.load() >= 0;
    const int channel = processor.midiChannel.load();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or button > MIDI LEARN");
    // These lines only inform: they are disabled and carry -1, which no branch of the handler
    // takes. With 50 links, 48 are listed and the line after them says "... and 2 more".
    for (size_t i = 0; i < links.size() && i < (size_t) maxLinkLines; ++i)
        menu.addItem (-1, "CC " + juce::String (links[i].cc) + "  ch " + juce::String (links[i].channel) + "   >   "
                              + processor.describeMidiTarget (links[i].target),
                      false);
    if (links.size() > (size_t) maxLinkLines)
        menu.addItem (-1, "... and " + juce::String ((int) links.size() - maxLinkLines) + " more", false);
    if (links.empty())
        menu.addItem (-1, "Nothing learned yet", false);

    menu.addSeparator();
    menu.addItem (-1, "PROGRAM CHANGE picks a factory preset", false);
    if (learning)
        menu.addItem (MidiLinksItem::cancelLearn, "CANCEL MIDI LEARN");
    menu.addItem (MidiLinksItem::forgetAll, "Forget all MIDI learn", ! links.empty());

    menu.addSeparator();
    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");
    juce::PopupMenu channels;
    channels.addItem (MidiLinksItem::omni, "OMNI  (every channel)", true, channel == 0);
    // These take ids 1001 to 1016, which must stay clear of programChange at 1020.
    for (int n = 1; n <= 16; ++n)
        channels.addItem (MidiLinksItem::omni + n, "CHANNEL " + juce::String (n), true, channel == n);
    menu.addSubMenu ("LISTENS ON:  " + channelName (channel), channels);
    menu.addItem (MidiLinksItem::programChange, "PROGRAM CHANGE PICKS PRESETS", true, processor.programChange.load());
    if (standalone)
        menu.addItem (MidiLinksItem::ports, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (MidiLinksItem::hostPorts, "PORTS: the host's (in a DAW or ORVEDA, the host routes MIDI)", false);
    return menu;
}

// The result is true only after forgetting the links; the other choices post their line and return
// false. An unknown id returns before the status call, so a dismissed menu posts no message.
bool handleMidiLinks (VellBrisancaProcessor& processor, int id, const std::function<void (const juce::String&)>& status,
                      const std::function<void()>& openPorts)
{
    juce::String line;
    bool linksChanged = false;

    if (id == MidiLinksItem::forgetAll)
    {
        processor.midiMap->forgetAll(); // a waiting learn keeps waiting
        line = "MIDI LEARN  |  ALL LINKS FORGOTTEN";
        linksChanged = true;
    }
    else if (id == MidiLinksItem::cancelLearn)
    {
        processor.midiMap->learnTarget.store (-1);
        line = "MIDI LEARN  |  CANCELLED";
    }
    else if (id >= MidiLinksItem::omni && id <= MidiLinksItem::omni + 16)
    {
        // Id 1000 stores 0 for OMNI, and 1005 stores channel 5.
        processor.midiChannel.store (id - MidiLinksItem::omni);
        line = settingsLine (processor);
    }
    else if (id == MidiLinksItem::programChange)
    {
        processor.programChange.store (! processor.programChange.load());
        line = settingsLine (processor);
    }
    else if (id == MidiLinksItem::ports)
    {
        if (openPorts)
            openPorts();
        line = "MIDI  |  PORTS";
    }
    else
    {
        return false;
    }

    if (status)
        status (line);
    return linksChanged;
}
} // namespace vell::brisanca::ui
