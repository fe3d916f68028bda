/*
 * Moves the twelve moods between named fields and a flat array, copies a style's defaults into a
 * settings record, and rounds doubles to ints. Both mood directions spell out the same order, so
 * an array from the style table lands in the right fields.
 */
#include "padgen/Settings.h"

#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <climits>
#include <cmath>

namespace padgen
{
std::array<double, Settings::numMoods> Settings::moods() const
{
    return { bright, warmth, weight, spread, air, tension, melancholy, lush, mystery, thinning, smoothness, anchoring };
}

void Settings::setMoods (const std::array<double, numMoods>& v)
{
    bright = v[0];
    warmth = v[1];
    weight = v[2];
    spread = v[3];
    air = v[4];
    tension = v[5];
    melancholy = v[6];
    lush = v[7];
    mystery = v[8];
    thinning = v[9];
    smoothness = v[10];
    anchoring = v[11];
}

void applyStyleDefaults (Settings& s)
{
    const auto& st = styles().at ((size_t) s.style);

    // keepMode leaves the caller's mode, while borrow and pedal below are overwritten either way.
    if (! s.keepMode && ! st.homeScales.empty())
        s.mode = modeIndex (st.homeScales.front());

    s.borrow = st.borrow;
    s.pedal = st.pedal;

    if (st.wideNinths)
    {
        s.voicing = wideVoicing;
        s.size = 2;
        s.repeats = 1;
        s.holdTop = true;
    }

    if (! s.keepMood && st.moodDefaults.has_value())
        s.setMoods (*st.moodDefaults);
}

int roundHalfEven (double x)
{
    if (std::isnan (x))
        return 0;
    if (x >= (double) INT_MAX)
        return INT_MAX;
    if (x <= (double) INT_MIN)
        return INT_MIN;

    // 2.5 gives lower 2 and diff 0.5, so the even 2 stays; 3.5 becomes 4 and -2.5 becomes -2.
    const double lower = std::floor (x);
    const double diff = x - lower;
    double r = lower;
    if (diff > 0.5)
        r = lower + 1.0;
    else if (diff == 0.5)
        r = std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return (int) r;
}
} // namespace padgen
