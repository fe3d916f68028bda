#pragma once

// A right-hand page: titled, numbered sections stacked from the top.

#include "ui/kit/Section.h"

#include <memory>
#include <utility>
#include <vector>

namespace vell::brisanca::ui
{
class Page : public juce::Component
{
public:
    Page() = default;
    ~Page() override;

    void resized() override;

    // Appends a section of `height` design pixels and numbers it.
    Section& addSection (const juce::String& title, int height);

    std::vector<std::pair<std::unique_ptr<Section>, int>> sections;
};
} // namespace vell::brisanca::ui
