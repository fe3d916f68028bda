/*
 * Reruns the layout callable on each resize; while none is set, nothing moves.
 */
#include "ui/kit/Free.h"

namespace vell::brisanca::ui
{
void Free::resized()
{
    if (layout)
        layout (*this);
}
} // namespace vell::brisanca::ui
