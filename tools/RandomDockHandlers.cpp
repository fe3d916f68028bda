/*
 * Joins the dock to the processor and turns its choices into a setting string and back. The dock
 * only reports clicks; the handlers set here do the work on the processor, then write the result
 * into the dock's hint and ORIGINAL toggle.
 */
#include "tools/RandomDockHandlers.h"

#include "processor/VellBrisancaProcessor.h"
#include "tools/RandomRoll.h"
#include "tools/RandomSetting.h"

namespace vell::brisanca::ui
{
void connectRandomDock (RandomDock& dock, VellBrisancaProcessor& processor, juce::Random& rng,
                        std::function<void (const juce::String&)> status)
{
    auto post = [status] (const juce::String& text) {
        if (status)
            status (text);
    };

    // The handler is stored in the dock and holds the processor and rng by reference, so both must
    // outlive its use.
    dock.onRoll = [&dock, &processor, &rng, post] (const juce::StringArray& names, float amount) {
        const auto description = rollRandom (processor, names, amount, rng);
        dock.hint = description;
        dock.repaint();
        dock.setOriginal (true, false);
        post ("RANDOM  |  " + description + "   (UNDO TAKES IT BACK)");
    };

    dock.onOriginal = [&dock, &processor, post] {
        const bool showing = switchOriginal (processor);
        dock.setOriginal (processor.hasBeforeRandom, showing);
        dock.hint = showing ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
        dock.repaint();
        post (showing ? "ORIGINAL  |  WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO RANDOM");
    };
}

void restoreRandomDock (RandomDock& dock, const juce::String& stored)
{
    if (const auto choice = parseRandomSetting (stored))
    {
        // Set without a notification, so the slider's own repaint is skipped; pick() repaints the
        // dock afterwards.
        dock.amount.setValue (choice->amount, juce::dontSendNotification);
        dock.pick (choice->names);
    }
}

juce::String storedRandomDock (const RandomDock& dock)
{
    return formatRandomSetting ({ (int) dock.amount.getValue(), dock.ticked() });
}
} // namespace vell::brisanca::ui
