#pragma once

// The knob readout: the caption and value of the knob turned last, which the
// editor shows for a moment in place of the preset name. There is one per
// process, shared by every instance of the instrument in a host, so it also
// records whose knob wrote it and each editor reads only its own.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
struct Readout
{
    juce::String text;  // caption, three spaces, value text
    float value = -1.0f; // normalised value when written; -1 before the first write
    double timeMs = 0.0; // high-resolution millisecond counter when written
    const ControlPort* owner = nullptr; // the processor whose knob wrote it
};

// The one shared readout. Knobs write it.
Readout& readout();

// What the editor of `processor` may show: the readout when a knob of that
// processor wrote it, else an empty one.
Readout readoutFor (const ControlPort& processor);
} // namespace vell::brisanca::ui
