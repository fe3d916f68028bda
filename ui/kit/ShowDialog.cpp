#include "ui/kit/ShowDialog.h"

#include "ui/kit/DialogOwner.h"

namespace vell::brisanca::ui
{
namespace
{
    juce::TextEditor* firstField (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            auto* field = dynamic_cast<juce::TextEditor*> (c);
            if (field != nullptr && field->isShowing() && ! field->isReadOnly())
                return field;
            if (auto* inside = firstField (*c))
                return inside;
        }
        return nullptr;
    }
} // namespace

// The keyboard can only be taken once the dialog's window has the system's
// focus: at once on a bare display, but under a window manager only when the
// manager gives it, after the window is mapped. The window then hands the
// keyboard to the first of its children in their focus order, where the
// framework puts the dialog's buttons first: the field is put in their rank,
// and above them it comes first.
void focusFirstField (juce::Component& dialog)
{
    auto* field = firstField (dialog);
    if (field == nullptr)
        return;
    dialog.setWantsKeyboardFocus (false);
    field->setExplicitFocusOrder (1);
    field->grabKeyboardFocus();
    field->selectAll();
    if (field->onEscapeKey == nullptr)
        field->onEscapeKey = [safe = juce::Component::SafePointer<juce::Component> (&dialog)] {
            if (safe != nullptr && safe->isCurrentlyModal())
                safe->exitModalState (0);
        };
}

std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message,
                                               juce::Component& owner)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, &owner);
    window->setLookAndFeel (&owner.getLookAndFeel());
    keepWithOwner (*window, owner); // its window exists already, not shown yet
    return window;
}

void showDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> closed)
{
    auto* shown = window.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([closed = std::move (closed)] (int result) {
                                if (closed)
                                    closed (result);
                            }),
                            true);
    focusFirstField (*shown);
}

void askYesNo (juce::Component& owner, const juce::String& title, const juce::String& message, const juce::String& yes,
               const juce::String& no, std::function<void (bool)> answer)
{
    auto window = makeDialog (title, message, owner);
    window->addButton (yes, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (no, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (window), [answer = std::move (answer)] (int result) {
        if (answer)
            answer (result == 1);
    });
}

void launchChooser (juce::FileChooser& chooser, int flags, juce::Component& owner,
                    std::function<void (const juce::FileChooser&)> chosen)
{
    chooser.launchAsync (flags, std::move (chosen));
    // The framework's own dialog is the modal window it has just opened.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
    {
        box->setLookAndFeel (&owner.getLookAndFeel());
        // The framework fixed its background when it made the window.
        box->setBackgroundColour (box->findColour (juce::AlertWindow::backgroundColourId));
        keepWithOwner (*box, owner);
        focusFirstField (*box);
    }
}

void dismissDialogsOf (const juce::LookAndFeel& look)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            window != nullptr && &window->getLookAndFeel() == &look)
        {
            window->setVisible (false);
            window->setLookAndFeel (nullptr);
            window->exitModalState (0);
        }
}
} // namespace vell::brisanca::ui
