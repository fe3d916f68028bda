/*
 * Gives each owned child the bounds that stackLayout works out from the cell's size and their
 * number.
 */
#include "ui/kit/Stack.h"

#include "ui/kit/LayoutGeometry.h"

namespace vell::brisanca::ui
{
void Stack::resized()
{
    const auto bounds = stackLayout (getWidth(), getHeight(), (int) owned.size());
    for (size_t i = 0; i < owned.size(); ++i)
        owned[i]->setBounds (bounds[i]);
}
} // namespace vell::brisanca::ui
