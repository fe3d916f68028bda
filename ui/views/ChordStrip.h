#pragma once

// The chord clip's strip. For now a plain field.

#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class ChordStrip : public PlayerViewBase
{
public:
    explicit ChordStrip (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}
    ~ChordStrip() override = default;
};
} // namespace vell::brisanca::ui
