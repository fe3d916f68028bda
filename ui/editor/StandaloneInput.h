#pragma once

// The standalone application's input, which the window lets through.

namespace vell::brisanca::ui
{
// Unmutes the standalone holder's audio input; does nothing in a plug-in.
void unmuteStandaloneInput();
} // namespace vell::brisanca::ui
