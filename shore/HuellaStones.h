#pragma once

// Finding a HUELLA mark's stone on the map. A mark keeps the file of the stone
// it crossed; stone indices change whenever the shore listens again, so the
// file is what ties a mark to a stone.

#include "shore/Shore.h"

namespace vell::brisanca::ui
{
// The index of the first stone whose path is `path` (ignoring case), or -1.
int stoneByPath (const juce::Array<Shore::Stone>& stones, const juce::String& path);
} // namespace vell::brisanca::ui
