/*
 * Remembers one folder per purpose as a path in the settings, with reading and writing sharing
 * keyFor() so that both reach the same entry.
 */
#include "ui/kit/ChooserFolders.h"

#include "ui/editor/SettingsFile.h"

namespace vell::brisanca::ui
{
namespace
{
    juce::String keyFor (const juce::String& purpose) { return "folder " + purpose; }
} // namespace

juce::File chooserFolder (const juce::PropertiesFile* settings, const juce::String& purpose, const juce::File& fallback)
{
    if (settings == nullptr)
        return fallback;
    const auto kept = settings->getValue (keyFor (purpose));
    // A purpose never kept reads as an empty string, which is no absolute path, and a folder
    // deleted since fails isDirectory(); both end at the fallback.
    if (juce::File::isAbsolutePath (kept) && juce::File (kept).isDirectory())
        return juce::File (kept);
    return fallback;
}

void keepChooserFolder (juce::PropertiesFile* settings, const juce::String& purpose, const juce::File& chosen)
{
    if (settings == nullptr || chosen == juce::File())
        return;
    const auto folder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    // A folder whose path the settings file could not be read back with is not kept.
    if (setUsableSetting (*settings, keyFor (purpose), folder.getFullPathName()))
        settings->saveIfNeeded();
}
} // namespace vell::brisanca::ui
