// The WALL's night scene (sky, light pass, water line, outline and take
// feedback) and its strip.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/Skin.h"
#include "ui/views/ViewSupport.h"
#include "ui/views/Wall.h"
#include "ui/views/WallLight.h"
#include "ui/views/WallScene.h"
#include "ui/views/WallStrip.h"

#include <algorithm>

namespace vell::brisanca::ui
{
// Paints one frame in two stages: the passes gather light in the `light` buffer, then the finished
// picture goes to the screen and the line drawings go over it. The order matters, because the
// picture is opaque and would hide whatever was drawn on `g` before it.
void Wall::paintAnima (juce::Graphics& g)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto values = liveValues (processor);
    const bool freeze = values[P::freeze] >= 0.5f;
    const bool dark = stepWeather (weather, smoothedLevel, values[P::grain_pitch], freeze);
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto layout = geometry();
    auto& engine = processor.engine;

    // The buffer has its own resolution: a view 400 wide at scale 1.5 gets 600 pixels. The minimum
    // of 1 keeps a view without width or height from asking for an empty buffer.
    const auto s = lightScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    light.begin (std::max (1, juce::roundToInt (W * s)), std::max (1, juce::roundToInt (H * s)));
    // There is one sky entry per buffer row, so this has to follow `light.begin`, which is given
    // the frame's height.
    sky.resize ((size_t) light.height);
    skyRows (sky, (float) light.height / std::max (H, 1.0f), floorY, weather.pitchShade, smoothedLevel);
    WallLightPass pass (light, s);
    pass.aurora (W, layout, clock, sway, weather.pitchShade, smoothedLevel);
    pass.whirl (layout, whirlCentre, clock, processor.params[P::grain_density]->getValue(), processor.params[P::grain_size]->getValue());
    // The rock needs both a sound and its strata picture; without either, the sky, whirl, sparks
    // and snow are still drawn.
    if (sound != nullptr && strata.isValid())
        pass.wall (layout, { strata, envelope, edges, engine.headPosition.load (std::memory_order_relaxed), values[P::spray], freeze }, clock, H);
    for (const auto& p : sparks)
        pass.spark ({ p.x, p.y }, { p.vx, p.vy }, sparkColour (p.hot > 0.5f, p.phase, p.tone, clock), sparkIntensity (p.life, p.lifeMax, p.brightness));
    for (const auto& f : snow)
        pass.snowFlake ({ f.x, f.y }, f.size, f.brightness, f.tone > 0.5f, sway);
    for (const auto& splash : splashes)
        pass.splash (floorY, splash.x, splash.age, splash.tint);
    // Turns the gathered light into `light.image`, so each pass has to come before this call and
    // the drawing of the image after it.
    light.finish (dark, fjord().black, sky);
    if (! g.getClipBounds().isEmpty())
    {
        // The picture is opaque and covers the view. Where the view's right or
        // bottom edge falls inside a device pixel, the picture covers that
        // pixel only in part: black goes there first.
        g.setColour (fjord().black);
        g.fillRect (W - 1.0f, 0.0f, 1.0f, H);
        g.fillRect (0.0f, H - 1.0f, W, 1.0f);
        g.drawImage (light.image, { 0.0f, 0.0f, W, H }, juce::RectanglePlacement::stretchToFit);
    }

    drawWaterLine (g, W, floorY);
    if (sound == nullptr)
        drawEmptyOutline (g, dashedOutline);
    // State and progress are two separate relaxed loads, so they can belong to slightly different
    // moments of the take.
    drawTakeFeedback (g, wallPath, wallArea, engine.inputTakeState.load (std::memory_order_relaxed),
                      engine.inputTakeProgress.load (std::memory_order_relaxed), clock);

    paintMs = (float) (juce::Time::getMillisecondCounterHiRes() - started);
}

void Wall::drawStrip (juce::Graphics& g)
{
    const bool shown = sound != nullptr;
    // The button follows the sound from inside painting, so it is touched only when its visibility
    // really has to change.
    if (zoomButton.isVisible() != shown)
        zoomButton.setVisible (shown);
    if (! shown)
        return;

    const auto values = liveValues (processor);
    // Start and end may be set in either order: start 0.8 with end 0.2 still gives the window 0.2
    // to 0.8.
    const auto lo = std::min (values[P::start], values[P::end]), hi = std::max (values[P::start], values[P::end]);
    // A count of 0 tells `drawWallWindow` that chopping is off.
    const int slices = juce::roundToInt (values[P::chop_mode]) != 0 ? sliceCount (values[P::chop_slices]) : 0;
    drawWallWindow (g, geometry(), wallPath, lo, hi, slices);
    drawStripPeaks (g, stripArea, stripPeaks, lo, hi, viewStart, viewEnd);
    for (const auto& tick : ticks)
        drawStripTick (g, stripArea, tick.pos, tick.age);
    drawStripHandles (g, stripArea, lo, hi, processor.engine.headPosition.load (std::memory_order_relaxed), values[P::freeze] >= 0.5f);
}
} // namespace vell::brisanca::ui
