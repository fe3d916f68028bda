#pragma once

// Every dialog of the instrument opens through here, so it is drawn by the
// instrument's look in the current skin: its own windows (a question, a name
// to type) and the framework's file chooser where the framework draws that
// itself (on a machine without a native one). As with menus, the look is
// given to each dialog, never made the process-wide default. Each dialog's
// window belongs to its owner's, to be minimised and restored with it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vell::brisanca::ui
{
// A dialog window titled `title` with `message`, centred on `owner` and in
// its look already, so the fields and buttons added to it take that look.
std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message,
                                               juce::Component& owner);

// Shows `window` (from makeDialog) modal, its first text field taking the
// keyboard with its text selected; the window deletes itself once closed, and
// `closed` gets the result of the button that closed it (0 when it was
// dismissed).
void showDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> closed);

// A question with a yes and a no button (Return and Escape); `answer` gets
// true for yes.
void askYesNo (juce::Component& owner, const juce::String& title, const juce::String& message, const juce::String& yes,
               const juce::String& no, std::function<void (bool)> answer);

// The first text field of `dialog`, just shown, takes the keyboard (now or
// when its window gets the system's focus), its text selected so that typing
// replaces it. A field that keeps Escape to itself (the file chooser's)
// cancels the dialog with it. Nothing when the dialog has no field.
void focusFirstField (juce::Component& dialog);

// Launches `chooser` with `flags`; a dialog the framework draws itself takes
// the look of `owner`, and its file name field the keyboard.
void launchChooser (juce::FileChooser& chooser, int flags, juce::Component& owner,
                    std::function<void (const juce::FileChooser&)> chosen);

// For a look about to go: closes the dialogs it draws, as dismissed.
void dismissDialogsOf (const juce::LookAndFeel& look);
} // namespace vell::brisanca::ui
