#pragma once

// The WALL view: the sound lying in the wall as a lit rock wall in a night
// landscape, the grains flying out of it as sparks, and beside it the
// START/END strip. It is also the instrument's main touch surface: five touch
// zones drag sound parameters, the wall and the strip move the read head and
// the START/END handles, and a take can be dropped on it.
//
// Wall.cpp builds and lays out the view, WallStep.cpp is the frame step,
// WallPointer.cpp the zones and the mouse, WallPaint.cpp the painting.

#include "engine/BrisancaParams.h"
#include "engine/EngineTypes.h"
#include "engine/RootSample.h"
#include "ui/views/Light.h"
#include "ui/views/ScreenWatch.h"
#include "ui/views/Touch.h"
#include "ui/views/WallMaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class Wall : public juce::Component, public juce::DragAndDropTarget
{
public:
    // One spark or one snow flake.
    struct Particle
    {
        float x = 0.0f, y = 0.0f;   // view pixels
        float vx = 0.0f, vy = 0.0f; // pixels per second (negative vy rises); a flake's vy is its fall
        float life = 0.0f;          // seconds left (sparks)
        float lifeMax = 1.0f;
        float size = 0.0f;       // radius scale, or flake size
        float brightness = 0.0f; // spark intensity, or flake opacity
        float tone = 0.0f;       // spark colour by pitch; flake layer (1 near, 0 far)
        float phase = 0.0f;      // 0..100
        float hot = 0.0f;        // 1 for a warm spark
    };

    // A ripple where a spark reached the water.
    struct Splash
    {
        float x = 0.0f, age = 0.0f, tint = 0.0f;
    };

    // A recent grain, marked on the strip.
    struct Tick
    {
        float pos = 0.0f, age = 0.0f;
    };

    static constexpr int maxSparks = 1600, maxTicks = 256, maxSplashes = 240, maxEvents = 1024;
    static constexpr int flakeCount = 420, nearFlakes = 36;

    explicit Wall (VellBrisancaProcessor&);
    ~Wall() override;

    // One display refresh at `now` seconds: follows the sound, eases the zoom,
    // turns new grains into sparks and ticks, moves everything and repaints
    // at the paced rate.
    void step (double now);

    // Turns grain events into strip ticks and sparks, within their limits.
    void addGrains (std::span<const GrainEvent> grains);

    // Moves the read head to sound position t, held inside START..END, and
    // scrubs the sound there.
    void setHeadAt (float t);

    // The parameter a right click at p learns (the first zone under p, its
    // vertical axis), or -1.
    int learnTarget (juce::Point<float> p);

    // The geometry the wall maths work on: the areas, the water line and the
    // visible range.
    WallGeometry geometry() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The pictures of the sound: the strip's peaks, the wall outline and the
    // strata image.
    void rebuildStripPeaks();
    void rebuildWallPath();
    void paintStrata();

    // Painting layers: the night scene through the light buffer, then the
    // strip with the window marks.
    void paintAnima (juce::Graphics&);
    void drawStrip (juce::Graphics&);

    std::function<void()> onOpen, onBrowse, onTake;

    VellBrisancaProcessor& processor;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    double lastFrameTime = 0.0;
    std::vector<Particle> sparks;
    std::vector<Particle> snow;
    juce::Point<float> whirlCentre;
    std::vector<Splash> splashes;
    std::array<GrainEvent, maxEvents> events {};
    juce::Image strata;
    std::vector<float> envelope;
    std::vector<bool> edges;
    int seenRootVersion = -1;
    RootSamplePtr sound;
    juce::Path wallPath;
    juce::Path dashedOutline; // wallPath dashed, while there is no sound
    juce::Rectangle<float> wallArea;
    float floorY = 0.0f;
    float clock = 0.0f;
    float smoothedLevel = 0.0f;
    float sway = 0.0f;
    bool dragOver = false;
    juce::Rectangle<float> stripArea;
    std::vector<float> stripPeaks;
    std::vector<Tick> ticks;
    juce::TextButton zoomButton { "ZOOM" };
    juce::TextButton openButton { "OPEN A SOUND" };
    juce::TextButton browseButton { "BROWSE THE SHORE" };
    juce::TextButton takeButton { "TAKE YOUR VOICE" };
    juce::Rectangle<float> card;
    float viewStart = 0.0f, viewEnd = 1.0f;
    int headDrag = 0; // what a plain drag moves: 0 nothing, 1 the read head, 2 START, 3 END
    juce::Random rng { 2027 };
    float strataTime = 0.0f;
    vell::anima::Light light;
    std::vector<juce::PixelRGB> sky; // the sky under the light, per row of its picture
    Weather weather; // the light renderer's pitch shade, level average and strikes
    vell::anima::Touch touch { *this };
    float lastRepaint = -1.0f;
    float paintMs = 0.0f; // the last light pass, in milliseconds
    ScreenWatch screen { *this }; // whether the view is on screen, and at what scale
    bool scrubbing = false;
    float pressValue = 0.0f, pressValue2 = 0.0f;
    std::array<int, 5> hitCounts {};
    std::array<float, 5> hitFlash {};

private:
    void makeSnow();
    void layOutCard();
    void showCard (bool show);
    void followSound();
    void rebuildEnvelope();
    void easeZoom (float dt, const std::array<float, numParams>& values);
    void moveSparks (float dt);
    void moveSnow (float dt);
    void pace (double now);

    void buildZones();
    void setZoneValue (int index, float normalised);
    void moveHeadBy (float offsetY);
    float normalised (int index) const;
    float plain (int index) const;
    juce::Rectangle<float> stripGrab() const;
    juce::Rectangle<float> wallGrab() const;
    float wallPositionAt (float y) const;
    void endScrub();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wall)
};
} // namespace vell::brisanca::ui
