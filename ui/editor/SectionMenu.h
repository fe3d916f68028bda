#pragma once

// The menu of a section's own area: switch the section off or on, or put all
// its settings back to their defaults, each as one named undo step.

#include "engine/BrisancaParams.h"
#include "ui/kit/Section.h"

#include <array>
#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
struct SectionMenuItem
{
    enum Id : int
    {
        reset = 1,
        power = 2,
    };
};

// Whether `section` counts as on: its ON switch at 0.5 or more; a section
// without one is always on.
bool sectionIsOn (const VellBrisancaProcessor& processor, const Section& section);

// The menu for `section`, as it reads while the section is `isOn`.
juce::PopupMenu sectionMenu (const Section& section, bool isOn);

// The parameter values after a RESET of `section`: every parameter a control
// in it (or in any of its children) is bound to at its default, and its ON
// switch on.
std::array<float, numParams> sectionResetValues (const VellBrisancaProcessor& processor, const Section& section);

// Carries out choice `id` of the menu opened on `section` while it was
// `wasOn`. Nothing happens for 0 (dismissed) or a section that is gone
// (null). The status line goes to `onStatus` when it is set.
void handleSectionMenu (VellBrisancaProcessor& processor, Section* section, bool wasOn, int id,
                        const std::function<void (const juce::String&)>& onStatus);
} // namespace vell::brisanca::ui
