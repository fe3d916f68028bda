#pragma once

// Turns the PLAYER and CHORDS parameters into the chord generator's settings.

#include "engine/BrisancaParams.h"
#include "padgen/Settings.h"

#include <array>

namespace vell::brisanca
{
// A fresh record from the plain parameter values: choices round halves to
// even and are clamped to the tables they index, the moods and borrow are
// taken as they are, and keepMood and keepMode are set so that the
// parameters win over a style's defaults. Every other field keeps its default.
padgen::Settings settingsFrom (const std::array<float, numParams>& values);
} // namespace vell::brisanca
