#pragma once

// The PLAYER page: one fixed section on top, then the layer tabs CHORDS,
// EUCLID and REMOLINO, and under them the one layer section that is shown.

#include "ui/kit/Page.h"

#include <array>

namespace vell::brisanca::ui
{
class PlayerPage : public Page
{
public:
    PlayerPage();
    ~PlayerPage() override;

    void resized() override;

    // Shows layer k (clamped to 0..2): section k + 2 and its tab.
    void showLayer (int k);

    std::array<juce::TextButton, 3> layerTabs;
    int layer = 0;
};
} // namespace vell::brisanca::ui
