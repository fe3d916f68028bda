#pragma once

// When the wall repaints: near 30 times a second, near 15 when the last light
// pass cost more than a limit that a display of high scale raises, and on
// every refresh while a gesture runs.

namespace vell::brisanca::ui
{
// The light pass's cost limit in milliseconds: 6 on a display of scale above
// 1.5 (twice the pixels each way), else 3; 3 when the view is not showing.
float paintCostLimit (bool showing, double displayScale);

// Seconds from one repaint to the next after a light pass of `paintMs`.
float repaintInterval (float paintMs, float costLimit);
} // namespace vell::brisanca::ui
