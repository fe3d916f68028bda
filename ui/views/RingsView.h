#pragma once

// The four EUCLID rings; a press picks a ring. For now a plain field.

#include "ui/views/PlayerViewBase.h"

#include <functional>

namespace vell::brisanca::ui
{
class RingsView : public PlayerViewBase
{
public:
    explicit RingsView (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}
    ~RingsView() override = default;

    // Called with the ring 0..3 a press picked.
    std::function<void (int)> onRingChosen;
};
} // namespace vell::brisanca::ui
