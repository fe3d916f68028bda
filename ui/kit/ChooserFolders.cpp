#include "ui/kit/ChooserFolders.h"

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
    if (juce::File::isAbsolutePath (kept) && juce::File (kept).isDirectory())
        return juce::File (kept);
    return fallback;
}

void keepChooserFolder (juce::PropertiesFile* settings, const juce::String& purpose, const juce::File& chosen)
{
    if (settings == nullptr || chosen == juce::File())
        return;
    const auto folder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    settings->setValue (keyFor (purpose), folder.getFullPathName());
    settings->saveIfNeeded();
}
} // namespace vell::brisanca::ui
