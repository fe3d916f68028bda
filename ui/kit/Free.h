#pragma once

// A free-form cell: it owns its widgets and places them through the layout
// callable its builder gives it.

#include "ui/kit/OwningCell.h"

#include <functional>

namespace vell::brisanca::ui
{
class Free : public OwningCell
{
public:
    void resized() override;

    std::function<void (Free&)> layout;
};
} // namespace vell::brisanca::ui
