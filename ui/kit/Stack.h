#pragma once

// A section cell holding a few chips, pills or buttons stacked from the top.

#include "ui/kit/OwningCell.h"

namespace vell::brisanca::ui
{
class Stack : public OwningCell
{
public:
    void resized() override;
};
} // namespace vell::brisanca::ui
