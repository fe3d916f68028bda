/*
 * Owns a stack of sections with their design heights and hands those heights to the page layout on
 * every resize.
 */
#include "ui/kit/Page.h"

#include "ui/kit/LayoutGeometry.h"

namespace vell::brisanca::ui
{
Page::~Page()
{
    while (! sections.empty())
        sections.pop_back();
}

Section& Page::addSection (const juce::String& title, int height)
{
    // Each section lives on the heap, so the returned reference survives later growth of the
    // vector.
    auto& section = *sections.emplace_back (std::make_unique<Section> (title), height).first;
    section.number = (int) sections.size();
    addAndMakeVisible (section);
    return section;
}

void Page::resized()
{
    std::vector<int> heights;
    for (const auto& entry : sections)
        heights.push_back (entry.second);
    const auto bounds = pageLayout (getWidth(), getHeight(), heights);
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].first->setBounds (bounds[i]);
}
} // namespace vell::brisanca::ui
