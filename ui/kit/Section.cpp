/*
 * Lays out and paints a titled block from two lists of raw pointers, header items and body rows,
 * whose widgets are held in one owning list. On resize each widget is described as a cell, and the
 * bounds that come back are applied by the same row and column index. Painting draws the header
 * rule behind the widgets and, for an inactive section, a veil over them.
 */
#include "ui/kit/Section.h"

#include "ui/kit/Chip.h"
#include "ui/kit/Free.h"
#include "ui/kit/LayoutGeometry.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Pill.h"
#include "ui/views/FxScope.h"

namespace vell::brisanca::ui
{
namespace
{
Cell cellOf (juce::Component* widget, bool alone)
{
    // A null entry still takes one column, which keeps later widgets in the row aligned with their
    // cells.
    if (widget == nullptr)
        return { Cell::gap, 1 };
    const int span = widget->getProperties().getWithDefault ("span", 1);
    if (dynamic_cast<Chip*> (widget) != nullptr || dynamic_cast<juce::TextButton*> (widget) != nullptr)
        return { Cell::control, span };
    // A scope gets its own cell kind only when it has the row to itself; beside others it fills
    // like a knob.
    if (alone && dynamic_cast<FxScope*> (widget) != nullptr)
        return { Cell::scope, span };
    return { Cell::fill, span };
}
} // namespace

Section::Section (const juce::String& sectionTitle)
    : title (sectionTitle)
{
}

Section::~Section()
{
    while (! owned.empty())
        owned.pop_back();
}

std::vector<Knob*> Section::knobs() const
{
    std::vector<Knob*> found;
    // Knobs nested inside a cell widget are not found, since only direct widgets are searched.
    for (const auto& widget : owned)
        if (auto* knob = dynamic_cast<Knob*> (widget.get()))
            found.push_back (knob);
    return found;
}

void Section::resized()
{
    std::vector<int> widths;
    // Items without the property pass -1, meaning no width was asked for.
    for (auto* item : headers)
        widths.push_back (item->getProperties().getWithDefault ("headerWidth", -1));
    const auto headerBounds = headerLayout (getWidth(), widths);
    for (size_t i = 0; i < headers.size(); ++i)
        headers[i]->setBounds (headerBounds[i]);

    std::vector<std::vector<Cell>> cells;
    for (const auto& row : rows)
    {
        auto& rowCells = cells.emplace_back();
        for (auto* widget : row)
            rowCells.push_back (cellOf (widget, row.size() == 1));
    }
    const auto bodyBounds = bodyLayout (getWidth(), getHeight(), cells, minColumns);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < rows[r].size(); ++i)
            if (rows[r][i] != nullptr)
                rows[r][i]->setBounds (bodyBounds[r][i]);
}

void Section::paint (juce::Graphics& g)
{
    // The rule stops 6 pixels short of the leftmost header item: an item at x 236 ends it at 230.
    // With no item, or one at x 6 or less, it runs the full width.
    const int headerX = header != nullptr ? header->getX() - 6 : -1;
    const float right = (float) (headerX > 0 ? headerX : getWidth());
    LookAndFeel::drawRuleLabel (g, 0.0f, 13.0f, right, sectionNumber (number), title);

    g.setColour (palette().outline.brighter (0.25f));
    g.fillRect (0, 13, 1, 6);
    g.fillRect (getWidth() - 1, 13, 1, 6);
}

void Section::paintOverChildren (juce::Graphics& g)
{
    // A section with no active test set is never dimmed.
    if (! active || active())
        return;
    g.setColour (palette().shade.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (0, dimTop, getWidth(), std::max (getHeight() - dimTop, 0));
}

void addOnKey (Section& section, ControlPort& port, int param, const juce::String& tooltip)
{
    auto& cell = section.addHeader<Free>();
    cell.getProperties().set ("headerWidth", 64);
    auto& pill = cell.add<Pill> (port, param, "ON");
    pill.setTooltip (tooltip);
    // The pill is the cell's first widget, so front() is the one stretched over it.
    cell.layout = [] (Free& free) { free.owned.front()->setBounds (free.getLocalBounds()); };
    section.power = param;
}
} // namespace vell::brisanca::ui
