#pragma once

// Helpers for the editor's tests: a processor and its editor on a clock the
// test moves, the editor's settings file, and where a component sits.

#include "processor/VellBrisancaProcessor.h"
#include "tests/KitTestKit.h"
#include "ui/editor/VellBrisancaEditor.h"

#include <memory>
#include <stdexcept>

namespace vell::testkit
{
// The editor's settings file in the test's HOME.
inline juce::File editorSettingsFile() { return VellBrisancaEditor::settingsOptions().getDefaultFile(); }

// Writes "skin" into a fresh settings file.
inline void storeSkin (int skin)
{
    juce::PropertiesFile settings (VellBrisancaEditor::settingsOptions());
    settings.setValue ("skin", skin);
    settings.save();
}

// The editor's knob for `param`; throws when there is none.
inline brisanca::ui::Knob& knobFor (VellBrisancaEditor& e, int param)
{
    for (auto* knob : e.knobs)
        if (knob->param == param)
            return *knob;
    throw std::runtime_error ("no knob");
}

// A processor and its editor, whose clock reads `now`. The skin in use
// before is put back afterwards.
struct EditorRig
{
    EditorRig()
    {
        editor = std::make_unique<VellBrisancaEditor> (processor);
        editor->clock = [this] { return now; };
    }
    ~EditorRig()
    {
        editor.reset();
        vell::brisanca::currentSkin() = savedSkin;
    }

    // The canvas painted at one unit per pixel.
    juce::Image canvas() { return drawn (editor->content); }

    vell::brisanca::Skin savedSkin = vell::brisanca::currentSkin();
    double now = 100000.0;
    VellBrisancaProcessor processor;
    std::unique_ptr<VellBrisancaEditor> editor;
};

// The editor in a window of its own at the screen's top left, as the
// standalone application holds it, for tests that send it real key and
// pointer events.
struct EditorOnScreen
{
    explicit EditorOnScreen (VellBrisancaEditor& e) : editor (e)
    {
        // The window passes the system's focus to the editor whenever it comes.
        window.setWantsKeyboardFocus (false);
        window.setBounds (editor.getLocalBounds());
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    ~EditorOnScreen() { window.removeChildComponent (&editor); }

    // Gives the editor the system's keyboard focus. Other tests on the same
    // display take it too: it is asked for until it is given.
    bool takeFocus()
    {
        return pumpUntil ([this] {
            editor.grabKeyboardFocus();
            return editor.hasKeyboardFocus (false) && window.getPeer()->isFocused();
        });
    }

    VellBrisancaEditor& editor;
    juce::Component window;
};

// Where `c` sits on the canvas.
inline juce::Rectangle<int> onCanvas (VellBrisancaEditor& editor, juce::Component& c)
{
    return editor.content.getLocalArea (&c, c.getLocalBounds());
}
} // namespace vell::testkit
