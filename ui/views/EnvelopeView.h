#pragma once

// The amplitude envelope's picture. For now a plain field.

#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class EnvelopeView : public PlayerViewBase
{
public:
    explicit EnvelopeView (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}
    ~EnvelopeView() override = default;
};
} // namespace vell::brisanca::ui
