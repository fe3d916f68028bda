/*
 * Matches the shared readout's owner by address; any other processor gets a default one.
 */
#include "ui/kit/Readout.h"

namespace vell::brisanca::ui
{
Readout& readout()
{
    static Readout shared;
    return shared;
}

Readout readoutFor (const ControlPort& processor)
{
    const auto& shared = readout();
    return shared.owner == &processor ? shared : Readout {};
}
} // namespace vell::brisanca::ui
