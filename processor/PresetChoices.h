#pragma once

// What the preset menu, its arrows and its file dialogs do to the processor,
// with the status line each choice ends in. Message thread. Every status
// line goes to `status` (the editor's status line); a line the processor
// posts itself while loading (INIT's clean start, a preset's sound not found)
// is left standing instead of the PRESET line.

#include <juce_core/juce_core.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca
{
using StatusLine = std::function<void (const juce::String&)>;

// A factory row picked in the menu: INIT from there is a clean start.
void pickFactoryPreset (VellBrisancaProcessor& processor, int index, const StatusLine& status);

// The factory preset one step (+1 or -1) from the last one loaded, as a
// program change (INIT is passed over).
void stepPreset (VellBrisancaProcessor& processor, int step, const StatusLine& status);

// A file picked under MY PRESETS, loaded as a file chosen in the OPEN dialog.
void pickUserPreset (VellBrisancaProcessor& processor, const juce::File& file, const StatusLine& status);

// The file chosen in the OPEN dialog; one that is refused changes nothing and
// posts COULDN'T with the reason.
void openPresetFile (VellBrisancaProcessor& processor, const juce::File& chosen, const StatusLine& status);

// The file a save of `chosen` writes: `chosen` with its extension made
// ".xml", its name as it stands (spaces around it included); none (an empty
// File) when that name is nothing but spaces.
juce::File presetFileFor (const juce::File& chosen);

// The file the framework's file chooser gave back for a name typed into it,
// opened in `folder`. A name starting "~" it reads as the path of a user's
// home folder and, when no user has that name, gives back unplaced, or in the
// root folder once its result has passed through a URL: that is the name in
// `folder`. Any other file is the one chosen.
juce::File placedChoice (const juce::File& chosen, const juce::File& folder);

// True when saving `chosen` would write over an existing file the save dialog
// did not ask about (`dialogAsked`: it asked about `chosen` itself): the user
// is asked first.
bool saveWritesOver (const juce::File& chosen, bool dialogAsked);

// Saves the processor's state as the preset file for `chosen`, named after
// it (the name stays even when writing fails); a name of nothing but spaces
// is refused with COULDN'T and saves nothing.
void savePresetFile (VellBrisancaProcessor& processor, const juce::File& chosen, const StatusLine& status);
} // namespace vell::brisanca
