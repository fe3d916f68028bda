/*
 * The timer is started only when a take enters a tab that is not on; leaving, dropping or firing
 * stops it, so one hover gives at most one timed click.
 */
#include "ui/kit/SpringTab.h"

bool SpringTab::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "take";
}

void SpringTab::itemDragEnter (const SourceDetails&)
{
    if (! getToggleState())
        startTimer (holdMs);
    setState (juce::Button::buttonOver);
}

void SpringTab::itemDragExit (const SourceDetails&)
{
    stopTimer();
    setState (juce::Button::buttonNormal);
}

void SpringTab::itemDropped (const SourceDetails&)
{
    stopTimer();
    setState (juce::Button::buttonNormal);
    if (! getToggleState())
        triggerClick();
}

void SpringTab::timerCallback()
{
    // A timer repeats until stopped, so without this the clicks would go on.
    stopTimer();
    triggerClick();
}
