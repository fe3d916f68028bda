// The wall's frame step: on every display refresh it follows the processor's
// sound, eases the zoom range, turns new grains into sparks and strip ticks,
// moves sparks, splashes and snow, and decides whether to repaint.

#include "ui/views/Wall.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/views/ViewSupport.h"
#include "ui/views/WallPacing.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
// The longest time in seconds one step may advance, so a stall doesn't fling the sparks across the
// view.
constexpr float maxFrame = 0.1f;
constexpr float strataRepaint = 0.12f;
constexpr float tickLife = 1.2f, splashLife = 1.8f, sparkLife = 7.0f;
constexpr float silence = 0.06f;
constexpr int envelopeReach = 8;

// Comparisons with NaN are false, so a NaN position would slip past the range test in addGrains;
// this check runs before it.
bool finite (const GrainEvent& e)
{
    return std::isfinite (e.position) && std::isfinite (e.pitch) && std::isfinite (e.pan) && std::isfinite (e.gain);
}
} // namespace

// The order counts: followSound refreshes the envelope before addGrains reads it, sway and
// whirlCentre move before moveSparks uses them, and pace comes last so that a repaint shows the
// finished state.
void Wall::step (double now)
{
    // A lastFrameTime of 0 marks the first frame, which counts as 1/60 s. A clock that runs
    // backwards gives 0.
    const auto dt = lastFrameTime == 0.0 ? 1.0f / 60.0f : (float) juce::jlimit (0.0, (double) maxFrame, now - lastFrameTime);
    // Stored before the visibility test, so time spent hidden isn't added to the first step after
    // the wall shows again.
    lastFrameTime = now;
    if (! visibleInTree (*this))
        return;

    showCard (processor.root == nullptr);
    clock += dt;
    followSound();

    // Closes part of the gap each frame, about 4% at 60 frames a second; the factor is capped at 1
    // so it can't overshoot.
    smoothedLevel += std::min (2.5f * dt, 1.0f) * (std::min (processor.engine.outputLevel.load(), 1.0f) - smoothedLevel);

    const auto values = liveValues (processor);
    easeZoom (dt, values);

    for (auto& tick : ticks)
        tick.age += dt;
    std::erase_if (ticks, [] (const Tick& t) { return t.age > tickLife; });

    // With a ramp shape chosen, a ramp value of 0.75 becomes a wind of 0.5; otherwise a slow sine
    // within 0.25 either way stands in for it.
    const auto wind = values[P::ramp_shape] >= 0.5f ? (processor.engine.rampValue.load() - 0.5f) * 2.0f
                                                    : 0.25f * std::sin (0.11f * clock);
    sway += std::min (3.0f * dt, 1.0f) * (wind - sway);

    const auto popped = processor.engine.popGrainEvents (events.data(), maxEvents);
    // A negative count would turn into a huge size when cast, so it is raised to 0 first.
    addGrains (std::span<const GrainEvent> (events.data(), (size_t) std::max (popped, 0)));

    const auto g = geometry();
    const auto headY = wallY (g, processor.engine.headPosition.load());
    // The whirl's centre chases a point near the read head that drifts on two slow sines and leans
    // with the sway.
    const juce::Point<float> target (centreX (g) + wallArea.getWidth() * sway * 0.35f + 30.0f * std::sin (0.23f * clock),
                                     headY + 40.0f + 20.0f * std::sin (0.31f * clock));
    whirlCentre += (target - whirlCentre) * std::min (0.8f * dt, 1.0f);

    moveSparks (dt);

    for (auto& splash : splashes)
        splash.age += dt;
    std::erase_if (splashes, [] (const Splash& s) { return s.age > splashLife; });

    moveSnow (dt);
    pace (now);
}

// A changed rootVersion, not a changed pointer, triggers the full rebuild. Otherwise only the
// strata are repainted, once strataTime lies more than 0.12 s behind.
void Wall::followSound()
{
    if (processor.rootVersion == seenRootVersion)
    {
        if (clock - strataTime > strataRepaint)
            paintStrata();
        return;
    }

    sound = processor.root;
    seenRootVersion = processor.rootVersion;
    // Ticks hold positions in the old sound, so they go with it; sparks already in the air live
    // on.
    ticks.clear();
    envelope.clear();
    edges.clear();

    if (sound == nullptr || sound->spectrum.empty())
        strata = {};
    else
    {
        // One image row per spectrum entry, which is why an empty spectrum takes the branch above.
        strata = juce::Image (juce::Image::ARGB, 128, (int) sound->spectrum.size(), true);
        paintStrata();
        rebuildEnvelope();
    }
    // Runs without a sound too, when envelope and edges are already empty.
    rebuildWallPath();
    rebuildStripPeaks();
}

// Takes the root of the mean level over up to 17 entries, so a steady 0.25 gives 0.5. Needs a
// sound, which followSound has checked.
void Wall::rebuildEnvelope()
{
    const auto& level = sound->level;
    const auto n = (int) level.size();
    envelope.resize ((size_t) n);
    edges.resize ((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const int from = std::max (0, j - envelopeReach), to = std::min (n - 1, j + envelopeReach);
        float sum = 0.0f;
        for (int k = from; k <= to; ++k)
            sum += level[(size_t) k];
        // Divides by the entries really summed: at j = 0 a long sound has only 9, and a fixed 17
        // would dent both ends.
        envelope[(size_t) j] = std::sqrt (sum / (float) (to - from + 1));
        // Marks the first entry after each crossing of the silence threshold, either way: levels
        // 0.02 then 0.10 mark the second. Entry 0 is never an edge.
        edges[(size_t) j] = j > 0 && (level[(size_t) j] < silence) != (level[(size_t) j - 1] < silence);
    }
}

void Wall::easeZoom (float dt, const std::array<float, numParams>& values)
{
    // START may lie past END, so the two are sorted first.
    const auto lo = std::min (values[P::start], values[P::end]);
    const auto hi = std::max (values[P::start], values[P::end]);
    const bool zoomed = zoomButton.getToggleState() && hi - lo < 0.995f;
    const auto targetStart = zoomed ? lo : 0.0f, targetEnd = zoomed ? hi : 1.0f;
    // Close enough counts as arrived, which spares rebuilding the wall path on each frame at rest.
    if (std::abs (targetStart - viewStart) <= 0.0001f && std::abs (targetEnd - viewEnd) <= 0.0001f)
        return;
    const auto k = std::min (7.0f * dt, 1.0f);
    viewStart += (targetStart - viewStart) * k;
    viewEnd += (targetEnd - viewEnd) * k;
    rebuildWallPath();
}

void Wall::addGrains (std::span<const GrainEvent> grains)
{
    const auto g = geometry();
    for (const auto& e : grains)
    {
        if (! finite (e))
            continue;
        // The tick comes before the spark's tests, so a grain still shows on the strip when the
        // sparks are full or it lies outside the zoomed view.
        if ((int) ticks.size() < maxTicks)
            ticks.push_back ({ e.position, 0.0f });
        if ((int) sparks.size() >= maxSparks)
            continue;

        auto pan = e.pan;
        // Grains near the centre are scattered up to 0.3 to either side, or they would all rise
        // along one line.
        if (std::abs (pan) <= 0.02f)
            pan = (2.0f * rng.nextFloat() - 1.0f) * 0.3f;
        const auto y = wallY (g, e.position);
        if (y < wallArea.getY() - 2.0f || y > wallArea.getBottom() + 2.0f)
            continue;
        // The two sides of the wall have their own widths, so the sign of pan picks which one
        // scales the offset.
        const auto half = pan >= 0.0f ? halfRight (g, envelope, e.position) : halfLeft (g, envelope, e.position);
        const float rA = rng.nextFloat(), rB = rng.nextFloat(), rC = rng.nextFloat(), rD = rng.nextFloat();

        Particle spark;
        spark.x = centreX (g) + pan * 0.95f * half;
        spark.y = y;
        spark.vx = 26.0f * pan + (rA - 0.5f) * 12.0f;
        // Up is negative y. A pitch of 12 adds 25.2 to the upward speed, and the pitch part stays
        // within 0 to 40.
        spark.vy = -(10.0f * rB + juce::jlimit (0.0f, 40.0f, 1.6f * e.pitch + 6.0f));
        spark.life = spark.lifeMax = sparkLife;
        spark.size = std::min (1.6f * e.gain, 1.0f) * 2.4f + 0.9f;
        spark.brightness = juce::jlimit (0.25f, 1.0f, 2.2f * e.gain);
        spark.tone = juce::jlimit (0.25f, 1.0f, e.pitch / 24.0f + 0.5f);
        spark.phase = 100.0f * rC;
        spark.hot = rD < 0.12f ? 1.0f : 0.0f;
        sparks.push_back (spark);
    }
}

void Wall::moveSparks (float dt)
{
    const auto pull = 1.2f * std::abs (sway) + 0.9f;
    for (auto& s : sparks)
    {
        const juce::Point<float> d (s.x - whirlCentre.x, s.y - whirlCentre.y);
        const auto dist = d.getDistanceFromOrigin();
        // Full strength out to 140 units, then falling with distance: half at 280. The near case
        // also keeps a zero distance out of the division.
        const auto f = (dist <= 20.0f ? 1.0f : std::min (1.0f, 140.0f / dist)) * pull;
        // The 1.4 terms push at right angles to the line from the centre and make the spark
        // circle; the 0.08 terms draw it inwards, and 20.4 is a steady fall.
        s.vx += (-1.4f * f * d.y - 0.08f * d.x) * dt;
        s.vy += (1.4f * f * d.x - 0.08f * d.y) * dt + 20.4f * dt;
        s.vx *= std::max (0.0f, 1.0f - 0.9f * dt);
        s.vy *= std::max (0.0f, 1.0f - 0.6f * dt);
        s.x += s.vx * dt + 16.0f * sway * dt + 10.0f * std::sin (1.6f * clock + s.phase) * dt;
        s.y += s.vy * dt;
        s.life -= dt;
        // A spark that reaches the water dies there and leaves a splash about six times in ten, if
        // there is room. One whose life ran out in this step leaves none.
        if (s.y >= floorY && s.life > 0.0f)
        {
            if ((int) splashes.size() < maxSplashes && rng.nextFloat() < 0.6f)
                splashes.push_back ({ s.x, 0.0f, s.brightness });
            s.life = 0.0f;
        }
    }
    const auto w = (float) getWidth();
    std::erase_if (sparks, [w] (const Particle& s) { return s.life <= 0.0f || s.x < -10.0f || s.x > w + 10.0f; });
}

// Flakes are recycled, never added or removed: one that sinks below the water line restarts above
// the top at a random x, and one that drifts off a side comes back at the other.
void Wall::moveSnow (float dt)
{
    const auto w = (float) getWidth();
    for (auto& flake : snow)
    {
        const auto s = std::sin (0.5f * clock + flake.phase);
        flake.x += (s * (flake.tone > 0.5f ? 12.0f : 6.0f) + 18.0f * sway) * dt;
        flake.y += flake.vy * dt;
        if (flake.y > floorY)
        {
            flake.y = -4.0f;
            flake.x = rng.nextFloat() * w;
        }
        // With a width of 800, a flake at -5 moves to 803, just outside the far edge, so it
        // doesn't pop into view.
        if (flake.x < -4.0f)
            flake.x += w + 8.0f;
        else if (flake.x > w + 4.0f)
            flake.x -= w + 8.0f;
    }
}

void Wall::pace (double now)
{
    const auto shown = screen.at (now);
    // A touch in progress skips the interval test, so the wall follows the pointer on each step.
    if (touch.active == nullptr)
    {
        if (clock - lastRepaint < repaintInterval (paintMs, paintCostLimit (shown.showing, shown.scale)))
            return;
    }
    lastRepaint = clock;
    if (shown.showing) // a minimised window needs no frames
        repaint();
}
} // namespace vell::brisanca::ui
