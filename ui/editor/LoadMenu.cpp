/*
 * Builds the LOAD menu and turns the picked id back into a request. loadMenu gathers the usable
 * recent paths while it numbers their items, and loadChoice needs that same list, because an id
 * from 100 up is a position in it. Neither function loads a sound; the caller acts on the
 * LoadChoice.
 */
#include "ui/editor/LoadMenu.h"

namespace vell::brisanca::ui
{
LoadMenu loadMenu (const juce::PropertiesFile* settings, bool hasWallSound)
{
    LoadMenu result;
    juce::PopupMenu recent;

    if (settings != nullptr)
        for (const auto& line : juce::StringArray::fromLines (settings->getValue ("recent")))
        {
            // The settings file is outside data: only absolute paths of existing files count.
            if (! juce::File::isAbsolutePath (line) || ! juce::File (line).existsAsFile())
                continue;
            result.paths.add (line);
            // The path is added first, so size() is already 1 for the first one and its id is 100.
            // Skipped lines use up no id.
            recent.addItem (LoadMenuItem::firstRecent - 1 + result.paths.size(),
                            juce::File (line).getFileNameWithoutExtension());
        }

    result.menu.addItem (LoadMenuItem::open, "OPEN A SOUND...");
    result.menu.addSubMenu ("RECENT", recent, recent.getNumItems() > 0);
    result.menu.addSeparator();
    result.menu.addItem (LoadMenuItem::detect, "DETECT ROOT KEY  (the sound's own pitch, START .. END)", hasWallSound);
    return result;
}

LoadChoice loadChoice (int id, const juce::StringArray& paths)
{
    if (id == LoadMenuItem::open)
        return { LoadChoice::open, {} };
    if (id == LoadMenuItem::detect)
        return { LoadChoice::detect, {} };
    if (id >= LoadMenuItem::firstRecent && id - LoadMenuItem::firstRecent < paths.size())
        return { LoadChoice::recent, paths[id - LoadMenuItem::firstRecent] };
    // Id 0, which JUCE reports for a dismissed menu, ends here, as do ids past the list.
    return {};
}
} // namespace vell::brisanca::ui
