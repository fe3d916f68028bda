/*
 * Builds the preset menu in one pass over the factory presets and one over the user's folder,
 * giving each entry an id from which the chosen preset can be found again. A factory id is the
 * preset's row plus 1, a user id is 1000 plus the index in `files`. Factory ids stay clear of SAVE
 * at 900 only up to 899 presets.
 */
#include "ui/editor/PresetMenu.h"

#include "processor/FactoryPresets.h"
#include "processor/OutsideFiles.h"

namespace vell::brisanca::ui
{
PresetMenu presetMenu (const juce::String& presetName, const juce::File& userFolder)
{
    PresetMenu result;
    const auto& presets = getFactoryPresets();

    // Categories keep the order in which they first appear among the presets.
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& category : categories)
    {
        juce::PopupMenu items;
        for (size_t row = 0; row < presets.size(); ++row)
            if (presets[row].category == category)
                items.addItem (PresetMenuItem::firstFactory + (int) row, presets[row].name, true,
                               presets[row].name == presetName);

        // INIT presets go straight into the top level, with a separator after them, instead of
        // into a submenu.
        if (category == "INIT")
        {
            for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                result.menu.addItem (it.getItem());
            result.menu.addSeparator();
        }
        else
        {
            result.menu.addSubMenu (category, items);
        }
    }

    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    vell::listFolder (userFolder, [&] (const vell::FolderEntry& entry)
    {
        if (! entry.isFolder && entry.file.getFileName().matchesWildcard ("*.xml", ignoreCase))
            result.files.add (entry.file);
        return true;
    });
    // Sorting has to come before the ids are given out below, because an id is an index into this
    // array.
    std::sort (result.files.begin(), result.files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    juce::PopupMenu mine;
    for (int k = 0; k < result.files.size(); ++k)
        mine.addItem (PresetMenuItem::firstUser + k, result.files[k].getFileNameWithoutExtension());

    result.menu.addSeparator();
    result.menu.addSubMenu ("MY PRESETS", mine, ! result.files.isEmpty());
    result.menu.addItem (PresetMenuItem::save, "SAVE PRESET...");
    result.menu.addItem (PresetMenuItem::open, "OPEN PRESET...");
    return result;
}
} // namespace vell::brisanca::ui
