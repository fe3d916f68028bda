/*
 * Turns choices of presets and files into calls on the processor, then reports each outcome as one
 * line of status text. Loads that may post a line of their own run inside a wrapper that listens
 * on the processor's status callback, so the general PRESET line is added only when the processor
 * stayed silent. Saving first works out the real target file, and the overwrite question uses that
 * same target, so both agree on what gets written.
 */
#include "processor/PresetChoices.h"

#include "engine/Capitals.h"
#include "processor/FactoryPresets.h"
#include "processor/OutsideFiles.h"
#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca
{
namespace
{
void post (const StatusLine& status, const juce::String& text)
{
    if (status)
        status (text);
}

// Runs `load` and tells whether the processor posted a line of its own
// meanwhile; every line still reaches the processor's own callback.
template <typename Load>
bool postsOwnLine (VellBrisancaProcessor& processor, Load&& load)
{
    bool posted = false;
    auto saved = processor.onStatus;
    // The lambda refers to locals of this function, so the saved callback has to be put back
    // before returning.
    processor.onStatus = [&posted, &saved] (const juce::String& text)
    {
        posted = true;
        if (saved)
            saved (text);
    };
    load();
    processor.onStatus = std::move (saved);
    return posted;
}

juce::String nameOf (const juce::File& file) { return inCapitals (file.getFileNameWithoutExtension()); }
} // namespace

void pickFactoryPreset (VellBrisancaProcessor& processor, int index, const StatusLine& status)
{
    // The processor ignores an index outside the list without a word, so going on would announce
    // the preset that already stood.
    if (index < 0 || index >= (int) getFactoryPresets().size())
        return;
    if (! postsOwnLine (processor, [&] { processor.loadFactoryPreset (index, true); }))
        post (status, "PRESET  |  " + inCapitals (processor.presetName));
}

void stepPreset (VellBrisancaProcessor& processor, int step, const StatusLine& status)
{
    // The current program may be one a host has asked for and that is still waiting to be carried
    // out.
    const int index = steppedFactoryPreset (processor.getCurrentProgram(), step);
    processor.loadFactoryPreset (index, false);
    post (status, "PRESET  |  " + inCapitals (getFactoryPresets()[(size_t) index].name));
}

void pickUserPreset (VellBrisancaProcessor& processor, const juce::File& file, const StatusLine& status)
{
    openPresetFile (processor, file, status);
}

void openPresetFile (VellBrisancaProcessor& processor, const juce::File& chosen, const StatusLine& status)
{
    // The wrapper returns only whether a line was posted, so the load's result comes out through
    // this captured variable.
    auto loaded = juce::Result::ok();
    if (postsOwnLine (processor, [&] { loaded = processor.loadUserPreset (chosen); }))
        return;
    post (status, loaded ? "PRESET  |  " + nameOf (chosen) : "COULDN'T  |  " + nameOf (chosen) + "   (" + loaded.getErrorMessage() + ")");
}

juce::File presetFileFor (const juce::File& chosen)
{
    // The name is kept as it is spelt, spaces around it too: it is the name
    // the chooser offered and the question about replacing it named.
    const auto name = chosen.getFileNameWithoutExtension();
    if (chosen == juce::File() || name.trim().isEmpty())
        return {};
    return fileInFolder (chosen.getParentDirectory(), name + ".xml");
}

juce::File placedChoice (const juce::File& chosen, const juce::File& folder)
{
    const auto path = chosen.getFullPathName();
    if (path.startsWithChar ('~'))
        return fileInFolder (folder, path);
    // Only a name directly in the root counts: "/~pad" becomes "~pad" in the folder, while
    // "/~pad/kick" has a later slash and stays as chosen.
    if (path.startsWith ("/~") && path.lastIndexOfChar ('/') == 0)
        return fileInFolder (folder, path.substring (1));
    return chosen;
}

bool saveWritesOver (const juce::File& chosen, bool dialogAsked)
{
    const auto target = presetFileFor (chosen);
    // If the dialog asked about "Pad", the target is "Pad.xml", a different file, so its answer
    // doesn't cover an existing "Pad.xml".
    return target.exists() && ! (dialogAsked && target == chosen);
}

void savePresetFile (VellBrisancaProcessor& processor, const juce::File& chosen, const StatusLine& status)
{
    const auto target = presetFileFor (chosen);
    if (target == juce::File())
        return post (status, "COULDN'T  |  A PRESET NEEDS A NAME");
    const bool saved = processor.saveUserPreset (target);
    post (status, (saved ? "SAVED  |  " : "COULDN'T  |  ") + nameOf (target));
}
} // namespace vell::brisanca
