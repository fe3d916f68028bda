// The editor's keys: the undo shortcuts and Escape for a waiting MIDI learn
// everywhere, and in the standalone application the playing keys and the two
// octave keys, which let go when the keyboard focus leaves or their key goes up
// unseen, and play again as soon as the window is back.

#include "ui/editor/EditorKeys.h"

#include "engine/NoteName.h"
#include "ui/editor/MidiLinksMenu.h"
#include "ui/editor/VellBrisancaEditor.h"

using namespace vell::brisanca;

namespace
{
constexpr int lowestOctave = 2;
constexpr int highestOctave = 8;
constexpr float keyVelocity = 0.8f;

// Whether `key` is the letter `letter` (lower case), whatever its case.
bool isLetter (const juce::KeyPress& key, char letter)
{
    const int code = key.getKeyCode();
    return code == letter || (code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == letter);
}
} // namespace

juce::String ui::octaveStatus (int octave)
{
    return "KEYS  |  A = " + noteName ((float) (12 * octave)) + "   (Z / X: OCTAVE)";
}

bool VellBrisancaEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && processor.midiMap->learnTarget.load() >= 0)
    {
        midiLinksChosen (ui::MidiLinksItem::cancelLearn);
        return true;
    }

    const auto held = key.getModifiers().withoutMouseButtons();
    const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);

    // An open HISTORY closes on Escape wherever the keyboard focus is in the editor.
    if (historyPanel != nullptr && historyPanel->keyPressed (key))
        return true;
    if (held == command && isLetter (key, 'z'))
    {
        undoButton.onClick();
        return true;
    }
    if ((held == commandShift && isLetter (key, 'z')) || (held == command && isLetter (key, 'y')))
    {
        redoButton.onClick();
        return true;
    }
    if (! computerKeys || held.isAnyModifierKeyDown())
        return false;

    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    if (c == 'z' || c == 'x')
    {
        octave = juce::jlimit (lowestOctave, highestOctave, octave + (c == 'z' ? -1 : 1));
        setStatus (ui::octaveStatus (octave));
        return true;
    }
    // The note itself starts and stops in keyStateChanged.
    return c != 0 && juce::String (ui::playingKeys).containsChar (c);
}

bool VellBrisancaEditor::keyStateChanged (bool)
{
    if (! computerKeys)
        return false;

    // A note starts only on a bare key; Command lets every held note go.
    const auto held = keyReader.modifiers();
    const bool bare = ! held.isAnyModifierKeyDown();
    bool changed = false;
    for (int i = 0; i < ui::numPlayingKeys; ++i)
    {
        auto& note = keyNotes[(size_t) i];
        const bool down = ! held.isCommandDown() && keyReader.isDown (ui::playingKeys[i]);
        if (down && note < 0 && bare)
        {
            note = juce::jlimit (0, 127, 12 * octave + i);
            processor.keyboardState.noteOn (1, note, keyVelocity);
            changed = true;
        }
        else if (! down && note >= 0)
        {
            processor.keyboardState.noteOff (1, note, 0.0f);
            note = -1;
            changed = true;
        }
    }
    return changed;
}

void VellBrisancaEditor::releaseLiftedKeys()
{
    if (! computerKeys)
        return;
    for (int i = 0; i < ui::numPlayingKeys; ++i)
    {
        auto& note = keyNotes[(size_t) i];
        if (note >= 0 && ! keyReader.isDown (ui::playingKeys[i]))
        {
            processor.keyboardState.noteOff (1, note, 0.0f);
            note = -1;
        }
    }
}

void VellBrisancaEditor::releaseComputerKeys()
{
    for (auto& note : keyNotes)
        if (note >= 0)
        {
            processor.keyboardState.noteOff (1, note, 0.0f);
            note = -1;
        }
}

void VellBrisancaEditor::focusLost (FocusChangeType)
{
    if (! hasKeyboardFocus (true))
        releaseComputerKeys();
}

void VellBrisancaEditor::focusOfChildComponentChanged (FocusChangeType)
{
    if (! hasKeyboardFocus (true))
        releaseComputerKeys();
}

void VellBrisancaEditor::globalFocusChanged (juce::Component* focused)
{
    if (! computerKeys || focused == nullptr || hasKeyboardFocus (true) || ! isShowing()
        || isCurrentlyBlockedByAnotherModalComponent())
        return;
    auto* window = getTopLevelComponent();
    if (focused == window || window->isParentOf (focused))
        grabKeyboardFocus();
}
