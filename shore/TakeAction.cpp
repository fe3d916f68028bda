/*
 * Swaps the processor's take for one of two held states; takeVersion is raised in both directions,
 * never restored, so the take bar's timer notices an undo as well.
 */
#include "processor/VellBrisancaProcessor.h"

VellBrisancaProcessor::TakeAction::TakeAction (VellBrisancaProcessor& owner, State b, State a)
    : processor (owner), before (std::move (b)), after (std::move (a))
{
}

bool VellBrisancaProcessor::TakeAction::perform() { return install (after); }
bool VellBrisancaProcessor::TakeAction::undo() { return install (before); }

bool VellBrisancaProcessor::TakeAction::install (const State& state)
{
    processor.lastTake = state.take;
    processor.takeFrom = state.from;
    processor.takeMarks = state.marks;
    ++processor.takeVersion;
    return true;
}
