#pragma once

// The millisecond clock the SHORE views read; tests put their own in its place.

#include <juce_core/juce_core.h>

#include <functional>

namespace vell::brisanca::ui
{
using MillisecondClock = std::function<double()>;

inline double highResolutionMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace vell::brisanca::ui
