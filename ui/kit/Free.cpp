#include "ui/kit/Free.h"

namespace vell::brisanca::ui
{
Free::~Free()
{
    while (! owned.empty())
        owned.pop_back();
}

void Free::resized()
{
    if (layout)
        layout (*this);
}
} // namespace vell::brisanca::ui
