#pragma once

// The REMOLINO vortex. For now a plain field.

#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class VortexView : public PlayerViewBase
{
public:
    explicit VortexView (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}
    ~VortexView() override = default;
};
} // namespace vell::brisanca::ui
