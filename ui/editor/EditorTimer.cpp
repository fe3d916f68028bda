// The editor's 33 ms tick: it brings into view what changed behind its back.

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "engine/fx/InsertFx.h"
#include "tools/RandomRoll.h"
#include "ui/editor/DeviceNotes.h"
#include "ui/editor/EditorCanvas.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/StandalonePorts.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/DialogOwner.h"

#include <cmath>

using namespace vell::brisanca;
namespace geometry = vell::brisanca::ui::editorgeometry;

namespace
{
// How far a modulation mark must move (of the knob's travel) to be redrawn.
constexpr double markStep = 0.002;

// "recent" with `path` at the front once, blank lines gone, at most twelve.
juce::String withRecent (const juce::String& stored, const juce::String& path)
{
    auto lines = juce::StringArray::fromLines (stored);
    lines.removeEmptyStrings (true);
    lines.removeString (path);
    lines.insert (0, path);
    while (lines.size() > ui::maxRecentSounds)
        lines.remove (lines.size() - 1);
    return lines.joinIntoString ("\n");
}

// The knob property the look-and-feel draws the modulation mark from; made
// once, as making an identifier looks its text up in the string pool.
const juce::Identifier modPosProperty { "modPos" };

// The on switch of DIP `slot` (0..17): the first sixteen and the last two lie in two runs.
int dipOnParam (int slot) { return slot < 16 ? P::dip1_on + 2 * slot : P::dip17_on + 2 * (slot - 16); }
} // namespace

void VellBrisancaEditor::timerCallback()
{
    if (randomDock != nullptr)
        randomDock->setOriginal (processor.hasBeforeRandom, processor.showingOriginal);
    if (processor.randomRequested)
    {
        // A MIDI RANDOM rolls through the open dock, else from the stored choice.
        processor.randomRequested = false;
        if (randomDock != nullptr)
            randomDock->roll();
        else
            setStatus (rollMidiRandom (processor, midiRandomChoice (settings.get()), rng));
    }

    midiButton.setToggleState (processor.midiMap->learnTarget.load() >= 0, juce::dontSendNotification);
    showLearn();
    undoButton.setEnabled (processor.undoManager.canUndo());
    redoButton.setEnabled (processor.undoManager.canRedo());

    const auto name = inCapitals (processor.presetName);
    if (name != presetDisplay.getButtonText())
        presetDisplay.setButtonText (name);
    showPresetDisplay();

    if (playerTick != nullptr)
        playerTick();

    const int readMode = juce::roundToInt (processor.rawValues[P::read]->load());
    if (readMode != lastReadMode)
    {
        lastReadMode = readMode;
        for (auto* p : { &pages[5], &pages[0] })
            for (const auto& entry : p->sections)
                entry.first->repaint();
    }

    rememberRecentSound();
    showModulation();

    // The insert knobs are captioned after what their effect's A and B do.
    for (size_t i = 0; i < 2; ++i)
    {
        const int type = (int) processor.rawValues[i == 0 ? P::fx1_type : P::fx2_type]->load();
        for (int which = 0; which < 2; ++which)
            if (auto* knob = insertKnobs[2 * i + (size_t) which])
                knob->setCaption (vell::getInsertParamName (type, which));
    }

    nameLateGesture();
    releaseLiftedKeys();

    if (status.isNotEmpty() && clock() - statusTime > ui::statusMs)
    {
        status.clear();
        content.repaint (geometry::statusStrip.getIntersection (content.getLocalBounds()));
    }

    // The standalone application says that nothing plays, and where to choose
    // a device, whenever nothing else is being said; the words go as soon as
    // a device plays.
    if (auto* devices = audioDevices())
    {
        const auto missing = ui::missingOutput (*devices);
        if (missing.isNotEmpty() ? status.isEmpty() : status == ui::noOutputStatus)
            setStatus (missing);
    }

    // The windows the standalone's own OPTIONS menu opens (its audio
    // settings, its state choosers) belong to the editor's window, and the
    // name field of a chooser takes the keyboard, as in those the editor opens.
    if (ui::runsStandalone())
        ui::keepLooseWindowsWithOwner (*this);
}

// The preset display is drawn anew when what it shows changes: a knob's
// readout appears or gives way to the preset name, the name changes, or the
// pointer enters or leaves it.
void VellBrisancaEditor::showPresetDisplay()
{
    const auto shown = ui::presetShown (ui::readoutFor (processor), processor.presetName, clock());
    const bool over = presetDisplay.isMouseOver (false);
    if (shown.text == presetShownLast.text && shown.value == presetShownLast.value && over == presetOverLast)
        return;
    presetShownLast = shown;
    presetOverLast = over;
    content.repaint (presetDisplay.getBounds().expanded (4).getIntersection (content.getLocalBounds()));
}

// A MIDI learn that starts, moves to another target or ends (learned,
// cancelled, from any menu or key) redraws the knobs of the targets before
// and after: the one that waited takes its caption back, and its CC badge
// when it learned.
void VellBrisancaEditor::showLearn()
{
    const int target = processor.midiMap->learnTarget.load();
    if (target == learnShown)
        return;
    for (auto* knob : knobs)
        if (knob->param == target || knob->param == learnShown)
            knob->repaint();
    learnShown = target;
}

// A newly laid WALL sound read from a file goes to the front of "recent".
void VellBrisancaEditor::rememberRecentSound()
{
    if (settings == nullptr || processor.rootVersion == lastRootVersion)
        return;
    lastRootVersion = processor.rootVersion;

    const auto& root = processor.root;
    if (root == nullptr || ! root->file.existsAsFile())
        return;
    const auto stored = settings->getValue ("recent");
    const auto updated = withRecent (stored, root->file.getFullPathName());
    if (updated == stored)
        return;

    // The oldest sounds drop off where the list would make a settings file
    // that is not read back.
    auto lines = juce::StringArray::fromLines (updated);
    while (! lines.isEmpty() && ! ui::setUsableSetting (*settings, "recent", lines.joinIntoString ("\n")))
        lines.remove (lines.size() - 1);
    settings->saveIfNeeded();
}

// Each knob a moving DIP drives shows where the modulation has it now.
void VellBrisancaEditor::showModulation()
{
    const bool windMoves = processor.rawValues[P::ramp_shape]->load() >= 0.5f;
    for (auto* knob : knobs)
    {
        double pos = -1.0;
        if (windMoves && knob->modSlot >= 0 && processor.rawValues[(size_t) dipOnParam (knob->modSlot)]->load() >= 0.5f)
            pos = getRange (knob->param).convertTo0to1 (processor.engine.modulatedNow (knob->param));

        auto& marks = knob->slider.getProperties();
        const double shown = marks.getWithDefault (modPosProperty, -1.0);
        if (std::abs (shown - pos) > markStep)
        {
            marks.set (modPosProperty, pos);
            knob->slider.repaint();
        }
    }
}
