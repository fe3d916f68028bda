/*
 * Turns live page components into plain strings. describeRows and describeHeaders walk a section's
 * lists and hand each component to describe, which picks the wording by the component's type and
 * calls itself for the parts of a Stack. Nothing is kept between calls and no component is
 * changed, so the order of calls does not matter.
 */
#pragma once

// Describes a page cell in a line ("knob 165", "[chip 163, pill 167 REVERSE] x2")
// so that a page's sections can be checked against a table.

#include "tools/RampMeter.h"
#include "ui/editor/InputMeter.h"
#include "ui/kit/ButtonRow.h"
#include "ui/kit/Chip.h"
#include "ui/kit/DipRow.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Stack.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/FxScope.h"

namespace vell::testkit
{
// `c` must not be null: its properties are read before any cast. The first cast that matches wins,
// so a type derived from another one listed here has to be tested before its base.
inline juce::String describe (juce::Component* c)
{
    using namespace vell::brisanca;
    // A component without the property reads as -1, so such a knob gives "knob -1".
    const int target = c->getProperties().getWithDefault ("midiTarget", -1);
    const int span = c->getProperties().getWithDefault ("span", 1);
    juce::String text;
    if (dynamic_cast<ui::Knob*> (c) != nullptr)
        text = "knob " + juce::String (target);
    else if (auto* chip = dynamic_cast<ui::Chip*> (c))
        text = "chip " + juce::String (target) + (chip->label.isEmpty() ? "" : " " + chip->label);
    else if (auto* pill = dynamic_cast<ui::Pill*> (c))
        text = "pill " + juce::String (target) + " " + pill->getButtonText();
    else if (auto* stack = dynamic_cast<ui::Stack*> (c))
    {
        juce::StringArray inner;
        // Each part carries its own span suffix inside the brackets; the stack's own follows the
        // closing one.
        for (const auto& item : stack->owned)
            inner.add (describe (item.get()));
        text = "[" + inner.joinIntoString (", ") + "]";
    }
    else if (auto* buttons = dynamic_cast<ui::ButtonRow*> (c))
    {
        juce::StringArray inner;
        // Only the captions count here, not the target: ON and OFF give "buttons ON/OFF".
        for (const auto& button : buttons->buttons)
            inner.add (button->getButtonText());
        text = "buttons " + inner.joinIntoString ("/");
    }
    else if (dynamic_cast<ui::EnvelopeView*> (c) != nullptr)
        text = "envelope";
    else if (auto* scope = dynamic_cast<ui::FxScope*> (c))
        text = "scope " + juce::String ((int) scope->kind);
    else if (auto* dip = dynamic_cast<ui::DipRow*> (c))
        text = "dip " + juce::String (dip->dip);
    else if (dynamic_cast<ui::RampMeter*> (c) != nullptr)
        text = "ramp meter";
    else if (dynamic_cast<ui::InputMeter*> (c) != nullptr)
        text = "input meter";
    else
        text = "note";
    // A knob with target 165 and span 2 gives "knob 165 x2"; a span of 1, also the default, is
    // left out.
    return span == 1 ? text : text + " x" + juce::String (span);
}

// The cells of every body row of `section`, described.
inline std::vector<juce::StringArray> describeRows (const vell::brisanca::ui::Section& section)
{
    std::vector<juce::StringArray> rows;
    for (const auto& row : section.rows)
    {
        // Added before the cells are read, so an empty row still gets its entry and indices match
        // `section.rows`.
        rows.emplace_back();
        for (auto* cell : row)
            rows.back().add (describe (cell));
    }
    return rows;
}

// The header items of `section`, right to left.
inline juce::StringArray describeHeaders (const vell::brisanca::ui::Section& section)
{
    juce::StringArray headers;
    for (auto* item : section.headers)
        headers.add (describe (item));
    return headers;
}
} // namespace vell::testkit
