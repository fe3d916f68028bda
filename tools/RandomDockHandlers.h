#pragma once

// The editor's side of the RANDOM dock: the roll and ORIGINAL handlers on the
// processor, and the dock's choices to and from the "random" setting.

#include "tools/RandomDock.h"

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
// Fills the dock's onRoll and onOriginal: roll or switch on the processor with
// `rng`, update the dock's hint and toggle, and post the status line.
void connectRandomDock (RandomDock& dock, VellBrisancaProcessor& processor, juce::Random& rng,
                        std::function<void (const juce::String&)> status);

// Sets the amount and ticks from a stored "random" value; a value without a
// bar changes nothing.
void restoreRandomDock (RandomDock& dock, const juce::String& stored);

// The dock's "random" value.
juce::String storedRandomDock (const RandomDock& dock);
} // namespace vell::brisanca::ui
