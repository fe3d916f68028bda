// The computer keyboard: octave keys and their status line, the playing keys
// through the processor's keyboard state, modifiers, and the undo shortcuts in
// the standalone application and in a plug-in, the keyboard focus leaving
// and coming back with a key held, and a key let go while a menu is open.

#include "tests/EditorTestKit.h"
#include "tests/RealInput.h"
#include "tools/UndoStepNames.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
const juce::ModifierKeys none;
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
const juce::ModifierKeys commandShift { juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier };

// Every note-on (+note) and note-off (-note - 1) the keyboard state sends.
struct NoteLog : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        EXPECT_EQ (channel, 1);
        EXPECT_FLOAT_EQ (velocity, 0.8f);
        events.push_back (note);
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        EXPECT_EQ (channel, 1);
        events.push_back (-note - 1);
    }
    std::vector<int> events;
};

// An editor whose keyboard the test holds: keys go down and up as the test
// says, each press reaching keyPressed and then keyStateChanged as a window's would.
struct KeysRig
{
    explicit KeysRig (bool standalone)
    {
        e.computerKeys = standalone;
        e.keyReader.isDown = [this] (int code) { return down.count (code) > 0; };
        e.keyReader.modifiers = [this] { return held; };
        rig.processor.keyboardState.addListener (&log);
    }
    ~KeysRig() { rig.processor.keyboardState.removeListener (&log); }

    // Returns what keyPressed said.
    bool press (char c, juce::ModifierKeys mods = {})
    {
        held = mods;
        down.insert (c);
        const bool used = e.keyPressed (juce::KeyPress (mods.isShiftDown() ? juce::CharacterFunctions::toUpperCase (c) : c,
                                                        mods, mods.isShiftDown() ? juce::CharacterFunctions::toUpperCase (c) : c));
        e.keyStateChanged (true);
        return used;
    }
    void release (char c)
    {
        down.erase (c);
        e.keyStateChanged (false);
    }
    void hold (juce::ModifierKeys mods)
    {
        held = mods;
        e.keyStateChanged (true);
    }
    void type (const char* keys)
    {
        for (auto* k = keys; *k != 0; ++k)
        {
            press (*k);
            release (*k);
        }
    }

    EditorRig rig;
    VellBrisancaEditor& e = *rig.editor;
    std::set<int> down;
    juce::ModifierKeys held;
    NoteLog log;
};

// GRAIN SIZE at 300 as one undo step.
void makeAStep (VellBrisancaProcessor& p)
{
    auto values = defaultValues();
    values[P::grain_size] = 300.0f;
    p.setValues (values, true);
}

float grainSize (VellBrisancaProcessor& p) { return p.rawValues[P::grain_size]->load(); }
} // namespace

TEST (EditorKeys, OctaveKeysStopAtTwoAndEightAndNameTheirC)
{
    struct Case
    {
        const char* keys;
        int octave;
        const char* status;
    };
    for (const auto& c : { Case { "x", 6, "KEYS  |  A = C5   (Z / X: OCTAVE)" },
                           Case { "xxx", 8, "KEYS  |  A = C7   (Z / X: OCTAVE)" },
                           Case { "xxxx", 8, "KEYS  |  A = C7   (Z / X: OCTAVE)" },
                           Case { "zzz", 2, "KEYS  |  A = C1   (Z / X: OCTAVE)" },
                           Case { "zzzz", 2, "KEYS  |  A = C1   (Z / X: OCTAVE)" },
                           Case { "xxz", 6, "KEYS  |  A = C5   (Z / X: OCTAVE)" } })
    {
        SCOPED_TRACE (c.keys);
        KeysRig keys (true);
        EXPECT_EQ (keys.e.octave, 5) << "a new editor starts at 5";
        keys.type (c.keys);
        EXPECT_EQ (keys.e.octave, c.octave);
        EXPECT_EQ (keys.e.status, c.status);
        EXPECT_TRUE (keys.log.events.empty()) << "octave keys play nothing";
    }
}

TEST (EditorKeys, PlayingKeysHoldTheirOwnNotes)
{
    KeysRig keys (true);
    EXPECT_TRUE (keys.press ('a'));
    EXPECT_TRUE (keys.press ('k'));
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, 72 }));
    EXPECT_TRUE (keys.rig.processor.keyboardState.isNoteOn (1, 60));

    // A key repeat starts nothing; the octave moves only later presses.
    EXPECT_TRUE (keys.press ('a'));
    keys.type ("x");
    EXPECT_TRUE (keys.press ('w'));
    keys.release ('a');
    keys.release ('k');
    keys.release ('w');
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, 72, 73, -61, -73, -74 }));

    // The highest note: "'" at octave 8.
    keys.log.events.clear();
    keys.type ("xx'");
    EXPECT_EQ (keys.log.events, (std::vector<int> { 113, -114 }));

    // Keys that are not the piano's go on to others.
    for (char other : { '1', ' ', 'q', '[' })
        EXPECT_FALSE (keys.press (other)) << other;
}

TEST (EditorKeys, ModifiersStartNothingAndCommandLetsGo)
{
    KeysRig keys (true);

    // Shift with a playing key or an octave key passes the key on and plays nothing.
    EXPECT_FALSE (keys.press ('a', shift));
    EXPECT_FALSE (keys.press ('z', shift));
    EXPECT_EQ (keys.e.octave, 5);
    keys.release ('a');
    keys.release ('z');
    keys.hold (none);
    EXPECT_TRUE (keys.log.events.empty());

    // A held note stays through Shift; Command lets every held note go.
    keys.press ('a');
    keys.press ('s');
    keys.hold (shift);
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, 62 }));
    keys.hold (command);
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, 62, -61, -63 }));
    keys.hold (none);
    EXPECT_EQ (keys.log.events.size(), 6u) << "a key still down after Command plays again";
}

TEST (EditorKeys, UndoShortcutsInTheStandaloneAndInAPlugIn)
{
    for (const bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        KeysRig keys (standalone);
        auto& p = keys.rig.processor;
        makeAStep (p);

        struct Case
        {
            char key;
            juce::ModifierKeys mods;
            float size;
            const char* status;
        };
        for (const auto& c : { Case { 'z', command, 140.0f, "UNDO" }, Case { 'z', commandShift, 300.0f, "REDO" },
                               Case { 'z', command, 140.0f, "UNDO" }, Case { 'y', command, 300.0f, "REDO" } })
        {
            EXPECT_TRUE (keys.press (c.key, c.mods));
            EXPECT_NEAR (grainSize (p), c.size, 1.0e-3f);
            EXPECT_EQ (keys.e.status, c.status);
            keys.release (c.key);
        }
    }

    // In a plug-in the letters belong to the host.
    KeysRig plugIn (false);
    for (char c : { 'a', 'x', 'z', '\'' })
        EXPECT_FALSE (plugIn.press (c)) << c;
    EXPECT_FALSE (plugIn.e.keyStateChanged (true));
    EXPECT_EQ (plugIn.e.octave, 5);
    EXPECT_TRUE (plugIn.log.events.empty());
}

TEST (EditorKeys, CommandZWithANoteHeldUndoesAndStopsIt)
{
    KeysRig keys (true);
    auto& p = keys.rig.processor;
    makeAStep (p);
    keys.press ('a');
    EXPECT_TRUE (keys.press ('z', command));
    EXPECT_NEAR (grainSize (p), 140.0f, 1.0e-3f);
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, -61 }));
}

TEST (EditorKeys, FocusLeavingLetsGoAndTheWindowComingBackPlaysWithoutAClick)
{
    KeysRig keys (true);
    auto& state = keys.rig.processor.keyboardState;

    // The editor inside a window of its own, as the standalone application
    // holds it; keys arrive through the window as the system delivers them.
    juce::Component window;
    window.setWantsKeyboardFocus (true);
    window.setBounds (0, 0, 1000, 640);
    window.addAndMakeVisible (keys.e);
    window.addToDesktop (0);
    window.setVisible (true);
    auto& peer = *window.getPeer();
    auto typed = [&] (char c, bool down) {
        if (down)
        {
            keys.down.insert (c);
            peer.handleKeyPress (juce::KeyPress (c, {}, c));
        }
        else
            keys.down.erase (c);
        peer.handleKeyUpOrDown (down);
    };

    // Other tests on the same display take the system's focus too: a grab is
    // asked for until it is given.
    auto takeFocus = [] (juce::Component& c) {
        return pumpUntil ([&] {
            c.grabKeyboardFocus();
            return c.hasKeyboardFocus (false);
        });
    };

    ASSERT_TRUE (takeFocus (keys.e));
    typed ('a', true);
    ASSERT_TRUE (state.isNoteOn (1, 60));

    // Another application takes the focus; the key goes up while it has it.
    juce::Component elsewhere;
    elsewhere.setWantsKeyboardFocus (true);
    elsewhere.setBounds (1100, 0, 200, 200);
    elsewhere.addToDesktop (0);
    elsewhere.setVisible (true);
    ASSERT_TRUE (takeFocus (elsewhere));
    EXPECT_FALSE (state.isNoteOn (1, 60)) << "no note sounds with no key down";
    keys.down.erase ('a');
    EXPECT_EQ (keys.log.events, (std::vector<int> { 60, -61 }));

    // The window is activated again: the system gives it the focus, and the
    // keys play without a click.
    ASSERT_TRUE (pumpUntil ([&] {
        if (! keys.e.hasKeyboardFocus (false))
            peer.handleFocusGain();
        return keys.e.hasKeyboardFocus (false);
    }));
    typed ('s', true);
    EXPECT_TRUE (state.isNoteOn (1, 62));
    typed ('s', false);
    EXPECT_FALSE (state.isNoteOn (1, 62));

    // Focus passing to a panel inside the editor keeps the held note.
    typed ('d', true);
    keys.e.toggleRandomDock();
    EXPECT_TRUE (state.isNoteOn (1, 64));
    typed ('d', false);
    keys.e.toggleRandomDock();

    window.removeChildComponent (&keys.e);
}

TEST (EditorKeys, AKeyLetGoWhileAMenuIsOpenStopsItsNote)
{
    RealInput hands;
    ASSERT_TRUE (hands.opened());
    EditorRig rig;
    auto& e = *rig.editor;
    e.computerKeys = true;
    auto& state = rig.processor.keyboardState;
    EditorOnScreen screen (e);
    ASSERT_TRUE (screen.takeFocus());

    hands.key ('a', true);
    ASSERT_TRUE (pumpUntil ([&] { return state.isNoteOn (1, 60); }));

    // The preset menu opens under a click; the key goes up while it is open,
    // and a click beside the menu closes it.
    const auto preset = e.presetDisplay.getScreenBounds().getCentre();
    hands.click (preset.x, preset.y);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    EXPECT_TRUE (state.isNoteOn (1, 60)) << "a held key sounds on while a menu opens";
    hands.key ('a', false);

    const auto beside = e.content.localPointToGlobal (juce::Point<int> (900, 570));
    ASSERT_FALSE (juce::Component::getCurrentlyModalComponent()->getScreenBounds().contains (beside));
    hands.click (beside.x, beside.y);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE (pumpUntil ([&] { return ! state.isNoteOn (1, 60); })) << "the note outlived its key";

    // The keys play on afterwards.
    hands.key ('s', true);
    EXPECT_TRUE (pumpUntil ([&] { return state.isNoteOn (1, 62); }));
    hands.key ('s', false);
    EXPECT_TRUE (pumpUntil ([&] { return ! state.isNoteOn (1, 62); }));
}
