/*
 * Compares a light pass's cost with a limit set by the display's scale; a cost equal to the limit
 * keeps the short interval.
 */
#include "ui/views/WallPacing.h"

namespace vell::brisanca::ui
{
namespace
{
constexpr float paintInterval = 0.0313333f, slowPaintInterval = 0.0646667f;
}

float paintCostLimit (bool showing, double displayScale) { return showing && displayScale > 1.5 ? 6.0f : 3.0f; }

float repaintInterval (float paintMs, float costLimit) { return paintMs <= costLimit ? paintInterval : slowPaintInterval; }
} // namespace vell::brisanca::ui
