// The top row's menus: LOAD (open, recent sounds, root-key detection), the
// presets (factory, the user's own, SAVE and OPEN) with the arrows beside
// them, and MIDI (links and settings).

#include "processor/FactoryPresets.h"
#include "processor/PresetChoices.h"
#include "processor/RootKey.h"
#include "ui/editor/LoadMenu.h"
#include "ui/editor/MidiLinksMenu.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/StandalonePorts.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/ChooserStarts.h"
#include "ui/kit/ShowDialog.h"
#include "ui/kit/ShowMenu.h"

using namespace vell::brisanca;

namespace
{
using SafeEditor = juce::Component::SafePointer<VellBrisancaEditor>;

// Both the chooser's flags and presetSaveChosen() go by this answer; they must agree, or a save
// over an existing preset would be asked about twice or not at all.
bool systemFileDialogs() { return juce::FileChooser::isPlatformDialogAvailable(); }

// Shows `menu` below `target`, in the editor's look.
void showBelow (juce::Component& target, juce::PopupMenu menu, std::function<void (int)> chosen)
{
    ui::showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&target), target, std::move (chosen));
}
} // namespace

//==============================================================================
void VellBrisancaEditor::showLoadMenu()
{
    auto built = ui::loadMenu (settings.get(), processor.root != nullptr);
    // The menu answers later, when the editor may be gone, hence the safe pointer. The paths are
    // copied because an id refers to the list as it was shown, and the timer may change "recent"
    // while the menu is open.
    showBelow (loadButton, built.menu, [safe = SafeEditor (this), paths = built.paths] (int id) {
        if (safe != nullptr)
            safe->loadMenuChosen (id, paths);
    });
}

void VellBrisancaEditor::loadMenuChosen (int id, const juce::StringArray& recentPaths)
{
    const auto choice = ui::loadChoice (id, recentPaths);
    switch (choice.kind)
    {
        case ui::LoadChoice::open: openRootChooser(); break;
        // A recent sound takes the same route as a file dropped on the editor, as a list of one
        // path at position 0, 0.
        case ui::LoadChoice::recent: filesDropped (juce::StringArray (choice.path), 0, 0); break;
        case ui::LoadChoice::detect: detectRootKey (processor); break;
        case ui::LoadChoice::nothing: break;
    }
}

//==============================================================================
void VellBrisancaEditor::showPresetMenu()
{
    auto built = ui::presetMenu (processor.presetName, VellBrisancaProcessor::getUserPresetFolder());
    // The file list travels with the callback, so the id is matched against the presets the menu
    // showed and not against a folder that may have changed since.
    showBelow (presetDisplay, built.menu, [safe = SafeEditor (this), files = built.files] (int id) {
        if (safe != nullptr)
            safe->presetMenuChosen (id, files);
    });
}

// Sorts the id into factory presets, the user's presets, or SAVE and OPEN. An id that fits none of
// them does nothing.
void VellBrisancaEditor::presetMenuChosen (int id, const juce::Array<juce::File>& userPresets)
{
    const StatusLine post = [this] (const juce::String& text) { setStatus (text); };
    const int factoryCount = (int) getFactoryPresets().size();

    // An id is the first id of its group plus an index: firstFactory + 2 picks factory preset 2,
    // counted from 0. The upper bound keeps ids of other groups from being taken as factory
    // presets.
    if (id >= ui::PresetMenuItem::firstFactory && id < ui::PresetMenuItem::firstFactory + factoryCount)
    {
        pickFactoryPreset (processor, id - ui::PresetMenuItem::firstFactory, post);
    }
    else if (id >= ui::PresetMenuItem::firstUser && id - ui::PresetMenuItem::firstUser < userPresets.size())
    {
        // The size test in the condition keeps this index inside the list the menu was built from.
        pickUserPreset (processor, userPresets[id - ui::PresetMenuItem::firstUser], post);
    }
    else if (id == ui::PresetMenuItem::save || id == ui::PresetMenuItem::open)
    {
        const bool saving = id == ui::PresetMenuItem::save;
        const auto presetFolder = VellBrisancaProcessor::getUserPresetFolder();
        // Made before the dialog opens, for OPEN as well as SAVE, so that the chooser has an
        // existing folder to start in.
        presetFolder.createDirectory();
        // Held by the editor because the dialog runs asynchronously and its FileChooser must live
        // until the answer comes. Assigning a new one destroys the one before.
        chooser = std::make_unique<juce::FileChooser> (
            saving ? "Save a VELL BRISANCA preset" : "Open a VELL BRISANCA preset",
            ui::presetChooserStart (processor.presetName, presetFolder), "*.xml");
        // A system dialog asks about the file chosen in its own look; the
        // framework's is not let ask: the save asks once, after the dialog.
        const int mode = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | (systemFileDialogs() ? juce::FileBrowserComponent::warnAboutOverwriting : 0)
                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        ui::launchChooser (*chooser, mode, *this, [safe = SafeEditor (this), saving, presetFolder] (const juce::FileChooser& fc) {
            // The dialog can outlast the editor, so this test comes before anything else in the
            // answer.
            if (safe == nullptr)
                return;
            const auto chosen = placedChoice (fc.getResult(), presetFolder);
            if (saving)
                safe->presetSaveChosen (chosen);
            else
                safe->presetOpenChosen (chosen);
        });
    }
}

// Writes the chosen file, after a question if it would replace a preset and the system dialog has
// not already asked.
void VellBrisancaEditor::presetSaveChosen (const juce::File& chosen)
{
    // A cancelled dialog gives an empty File, which ends the save here without a status message.
    if (chosen == juce::File())
        return;

    // Kept as a function because the answer to the question may come later. It copies the file and
    // holds a safe pointer, as neither the argument nor the editor need exist by then.
    auto save = [safe = SafeEditor (this), chosen] {
        if (safe != nullptr)
            savePresetFile (safe->processor, chosen, [safe] (const juce::String& text) {
                if (safe != nullptr)
                    safe->setStatus (text);
            });
    };

    // If confirmReplace is empty, the save goes ahead without a question. The question names
    // presetFileFor (chosen), while the save itself is given the file as chosen.
    if (saveWritesOver (chosen, systemFileDialogs()) && confirmReplace)
        confirmReplace (presetFileFor (chosen), [save] (bool replace) {
            if (replace)
                save();
        });
    else
        save();
}

void VellBrisancaEditor::presetOpenChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    openPresetFile (processor, chosen, [this] (const juce::String& text) { setStatus (text); });
}

void VellBrisancaEditor::askToReplace (const juce::File& file, std::function<void (bool)> answer)
{
    ui::askYesNo (*this, "REPLACE PRESET", file.getFileName() + " is already in the preset folder. Replace it?",
                  "REPLACE", "CANCEL", std::move (answer));
}

void VellBrisancaEditor::stepPreset (int step)
{
    // The full name is needed: inside this member a plain stepPreset would find only the member
    // itself, which hides the free function.
    vell::brisanca::stepPreset (processor, step, [this] (const juce::String& text) { setStatus (text); });
}

//==============================================================================
void VellBrisancaEditor::showMidiLinks()
{
    showBelow (midiButton, ui::midiLinksMenu (processor, ui::runsStandalone()), [safe = SafeEditor (this)] (int id) {
        if (safe != nullptr)
            safe->midiLinksChosen (id);
    });
}

void VellBrisancaEditor::midiLinksChosen (int id)
{
    // The second callback opens the standalone's port window. A true result asks for a repaint of
    // the editor.
    if (ui::handleMidiLinks (processor, id, [this] (const juce::String& text) { setStatus (text); },
                             [this] { ui::showStandalonePorts (*this); }))
        repaint();
}
