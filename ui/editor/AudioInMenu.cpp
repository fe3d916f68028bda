/*
 * Builds the AUDIO IN menus, turns the picked item into a changed device setup and words the
 * status line. The item id links these steps: devices count up from firstDevice and channel pairs
 * from firstPair, each plus its index, so the menu and the handlers must be given the same device
 * and channel lists. chooseAudioIn only edits the setup it is passed; applying it is left to the
 * caller.
 */
#include "ui/editor/AudioInMenu.h"

#include "engine/Capitals.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace vell::brisanca::ui
{
namespace
{
    constexpr int pairsPerGroup = 16;

    // The item of the pair from channel `first` (the channel alone when it is
    // the last) is ticked when its channels are on.
    bool pairTicked (int first, int channelCount, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
    {
        // A pair with only one of its two channels on does not count as ticked.
        return setup.inputChannels[first] && (first + 1 >= channelCount || setup.inputChannels[first + 1]);
    }
} // namespace

std::vector<juce::Range<int>> pairGroups (int channelCount)
{
    // Up to 32 channels form a single group, and a count of 0 or less gives one empty range. With
    // 40 channels the groups are 0 to 32 and 32 to 40, the end not included. Groups start on even
    // channels, so no pair is cut in two.
    const int channelsPerGroup = 2 * pairsPerGroup;
    if (channelCount <= channelsPerGroup)
        return { { 0, std::max (channelCount, 0) } };
    std::vector<juce::Range<int>> groups;
    for (int first = 0; first < channelCount; first += channelsPerGroup)
        groups.push_back ({ first, std::min (first + channelsPerGroup, channelCount) });
    return groups;
}

juce::PopupMenu audioInMenu (const juce::StringArray& devices, const juce::StringArray& channels,
                             const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("AUDIO IN");
    juce::PopupMenu interfaces;
    for (int i = 0; i < devices.size(); ++i)
        interfaces.addItem (AudioInIds::firstDevice + i, devices[i], true, devices[i] == setup.inputDeviceName);
    menu.addSubMenu ("INTERFACE  (" + (setup.inputDeviceName.isEmpty() ? juce::String ("none") : setup.inputDeviceName)
                         + ")",
                     interfaces, true);

    if (! channels.isEmpty())
    {
        menu.addSectionHeader ("INPUTS (VELL BRISANCA HEARS TWO: 1 + 2)");

        // Inputs chosen in the full settings that no pair of this menu holds
        // (channels 2 and 3, say) are shown as they are, ticked.
        juce::Array<int> on;
        for (int i = 0; i < channels.size(); ++i)
            if (setup.inputChannels[i])
                on.add (i);
        // Uses the same steps of two as the items further down, so it tells beforehand whether one
        // of them will carry a tick.
        bool pairShownTicked = false;
        for (int i = 0; i < channels.size(); i += 2)
            pairShownTicked = pairShownTicked || pairTicked (i, channels.size(), setup);
        if (! on.isEmpty() && ! pairShownTicked)
        {
            juce::StringArray names;
            for (int i : on)
                names.add (channels[i]);
            const int first = on.getFirst();
            // Two neighbouring channels can be chosen again through the normal pair id: with
            // indices 1 and 2 on, the id is firstPair + 1. Any other set has no such id, so it is
            // shown disabled.
            const bool aPair = on.size() == 2 && on[1] == first + 1;
            menu.addItem (aPair ? AudioInIds::firstPair + first : -1, names.joinIntoString ("  +  "), aPair, true);
        }

        const auto groups = pairGroups (channels.size());
        for (const auto& group : groups)
        {
            juce::PopupMenu pairs;
            bool groupTicked = false;
            for (int i = group.getStart(); i < group.getEnd(); i += 2)
            {
                const bool pair = i + 1 < channels.size();
                const bool ticked = pairTicked (i, channels.size(), setup);
                // Passed on to the submenu entry, so the tick can be seen without opening the
                // group.
                groupTicked = groupTicked || ticked;
                pairs.addItem (AudioInIds::firstPair + i, pair ? channels[i] + "  +  " + channels[i + 1] : channels[i],
                               true, ticked);
            }
            // A group of one item (the last channel or pair) is that item.
            if (groups.size() == 1 || pairs.getNumItems() == 1)
                for (juce::PopupMenu::MenuItemIterator it (pairs); it.next();)
                    menu.addItem (it.getItem());
            else
                menu.addSubMenu (channels[group.getStart()] + "  ...  " + channels[group.getEnd() - 1], pairs, true,
                                 nullptr, groupTicked);
        }
    }
    menu.addSeparator();
    menu.addItem (AudioInIds::settings, "ALL AUDIO SETTINGS...", true, false);
    return menu;
}

// Each line is a disabled item, so the menu informs but returns no choice.
juce::PopupMenu audioInHelpMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("AUDIO IN  (IN A DAW)");
    menu.addItem (-1, "Send a track to VELL BRISANCA's input: its sidechain / audio input", false);
    menu.addItem (-1, "Ableton: the track's AUDIO TO > VELL BRISANCA;  Logic: the SIDE CHAIN menu", false);
    menu.addItem (-1, "Then TAKE with INPUT (SYNC BARS: in time with the DAW)", false);
    return menu;
}

bool chooseAudioIn (int id, const juce::StringArray& devices, const juce::StringArray& channels,
                    juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    // Every id from firstPair up is read as a channel, so the device ids must all stay below it.
    // An id in neither group leaves the setup alone and returns false.
    if (id >= AudioInIds::firstDevice && id < AudioInIds::firstPair)
    {
        setup.inputDeviceName = devices[id - AudioInIds::firstDevice];
        // The old channel choice belonged to another device, so the new one starts on its default
        // inputs.
        setup.useDefaultInputChannels = true;
        return true;
    }
    if (id >= AudioInIds::firstPair)
    {
        const int i = id - AudioInIds::firstPair;
        setup.inputChannels.clear();
        // An index past the list leaves all inputs off, and the last channel of an odd count is
        // set alone.
        if (i < channels.size())
        {
            setup.inputChannels.setBit (i);
            if (i + 1 < channels.size())
                setup.inputChannels.setBit (i + 1);
        }
        // Needed for the choice to count: while this flag is set, JUCE picks the default channels
        // instead of the bits above.
        setup.useDefaultInputChannels = false;
        return true;
    }
    return false;
}

juce::String audioInStatus (int id, const juce::StringArray& channels,
                            const juce::AudioDeviceManager::AudioDeviceSetup& setup, const juce::String& error)
{
    if (error.isNotEmpty())
        return "AUDIO IN  |  " + inCapitals (error);
    auto text = "AUDIO IN  |  " + inCapitals (setup.inputDeviceName);
    // A device id gives a negative index here, so the text then ends after the device name.
    const int i = id - AudioInIds::firstPair;
    if (i >= 0 && i < channels.size())
    {
        text << "  |  " << inCapitals (channels[i]);
        if (i + 1 < channels.size())
            text << " + " << inCapitals (channels[i + 1]);
    }
    return text;
}

juce::AudioDeviceManager* standaloneDeviceManager()
{
#if JucePlugin_Build_Standalone
    // The holder class is only included in a standalone build, hence the guard. Callers must
    // expect nullptr: it is the result in a plugin and also when no holder exists.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            return &holder->deviceManager;
#endif
    return nullptr;
}
} // namespace vell::brisanca::ui
