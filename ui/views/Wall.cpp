/*
 * Sets up the wall view: its buttons, snow, touch zones and frame callback. Each resize computes
 * the areas first, then places the buttons and rebuilds the pictures that depend on the size. The
 * rest handles showing the view and dropping a take on it.
 */
#include "ui/views/Wall.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/views/ViewSupport.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
constexpr float cardWidth = 330.0f, cardHeight = 168.0f;
constexpr int cardButtonsX = 24, cardButtonsTop = 58, cardButtonsBottom = 14, cardButtonWidth = 282;
} // namespace

Wall::Wall (VellBrisancaProcessor& p) : processor (p)
{
    zoomButton.setComponentID ("zoom");
    zoomButton.getProperties().set ("style", "pill");
    zoomButton.setClickingTogglesState (true);
    zoomButton.setTooltip ("ZOOM: the wall shows only START .. END, up close (drag the handles on the strip)");
    addAndMakeVisible (zoomButton);

    const std::pair<juce::TextButton*, const char*> cardButtons[] = {
        { &openButton, "A sound file into the wall (or drop one anywhere)" },
        { &browseButton, "The SHORE: your sounds laid out by how they sound; click one to hear it, keep it with Enter" },
        { &takeButton, "Sing, speak, hum: it starts when you make a sound, TAKE again to end; it becomes the sound in the wall" },
    };
    for (const auto& [button, tooltip] : cardButtons)
    {
        button->getProperties().set ("style", "pill");
        button->setTooltip (tooltip);
        // Added hidden; showCard() makes these three visible.
        addChildComponent (*button);
    }
    keepChildPictures (*this);
    // The callbacks are looked up at the click, so they may be set after construction or left
    // empty.
    openButton.onClick = [this] { if (onOpen) onOpen(); };
    browseButton.onClick = [this] { if (onBrowse) onBrowse(); };
    takeButton.onClick = [this] { if (onTake) onTake(); };

    // An opaque component must fill its whole bounds when painting, as nothing behind it is drawn.
    setOpaque (true);
    makeSnow();
    // Room for the full limits is taken now, so growing up to them during frames does not
    // allocate.
    sparks.reserve ((size_t) maxSparks);
    splashes.reserve ((size_t) maxSplashes);
    ticks.reserve ((size_t) maxTicks);
    buildZones();

    // Attached last, because step() works on the members prepared above.
    vblank = std::make_unique<juce::VBlankAttachment> (this, [this] { step (juce::Time::getMillisecondCounterHiRes() * 0.001); });
}

// Ends the frame callbacks first. Left to member order, the attachment would outlive most of the
// members step() uses, as it is declared before them.
Wall::~Wall() { vblank.reset(); }

void Wall::makeSnow()
{
    snow.resize ((size_t) flakeCount);
    for (int i = 0; i < flakeCount; ++i)
    {
        auto& flake = snow[(size_t) i];
        // The generator has a fixed seed, so adding or reordering draws changes the flakes that
        // follow. Positions are not set here but in resized(), once the size is known.
        const float r1 = rng.nextFloat(), r2 = rng.nextFloat(), r3 = rng.nextFloat(), r4 = rng.nextFloat();
        flake.phase = 100.0f * r1;
        if (i < nearFlakes)
        {
            flake.vy = 14.0f + 10.0f * r3;
            flake.size = 3.5f + 4.0f * r2;
            flake.brightness = 0.12f + 0.15f * r4;
            flake.tone = 1.0f;
        }
        else
        {
            flake.vy = 8.0f + 18.0f * r4;
            // The product of two draws favours small flakes: two halves give 0.7 + 1.9 * 0.25,
            // about 1.18.
            flake.size = 0.7f + 1.9f * r2 * r3;
            flake.brightness = 0.14f + 0.45f * rng.nextFloat();
            flake.tone = 0.0f;
        }
    }
}

WallGeometry Wall::geometry() const { return { wallArea, stripArea, floorY, viewStart, viewEnd }; }

void Wall::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto laid = wallGeometry (w, h);
    floorY = laid.floorY;
    wallArea = laid.wallArea;
    stripArea = laid.stripArea;
    whirlCentre = wallArea.getCentre();

    zoomButton.setBounds (juce::Rectangle<float> (stripArea.getX(), stripArea.getY() - 26.0f, stripArea.getWidth(), 20.0f)
                              .toNearestInt());
    layOutCard();
    rebuildStripPeaks();

    // Every resize scatters the flakes anew over the whole view.
    for (auto& flake : snow)
    {
        flake.x = rng.nextFloat() * w;
        flake.y = rng.nextFloat() * h;
    }
    rebuildWallPath();
}

void Wall::layOutCard()
{
    card = juce::Rectangle<float> (cardWidth, cardHeight).withCentre (wallArea.getCentre());
    const int top = juce::roundToInt (card.getY() + (float) cardButtonsTop);
    // With the present constants 168 - 58 - 14 leaves 96, so each row is 32 high and holds a 24
    // high button with 4 free above and below.
    const int height = std::max (0, (int) cardHeight - cardButtonsTop - cardButtonsBottom);
    const int row = height / 3;
    const int x = juce::roundToInt (card.getX()) + cardButtonsX;
    int k = 0;
    for (auto* button : { &openButton, &browseButton, &takeButton })
        button->setBounds (x, top + row * k++ + 4, cardButtonWidth, std::max (0, row - 8));
}

void Wall::showCard (bool show)
{
    for (auto* button : { &openButton, &browseButton, &takeButton })
        if (button->isVisible() != show)
            button->setVisible (show);
}

void Wall::visibilityChanged()
{
    if (! isVisible())
        return;
    // Throws away the grains queued while the view was hidden, so that showing it does not release
    // them all as sparks at once.
    while (processor.engine.popGrainEvents (events.data(), maxEvents) > 0)
    {
    }
}

bool Wall::isInterestedInDragSource (const SourceDetails& details) { return details.description.toString() == "take"; }

void Wall::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void Wall::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void Wall::itemDropped (const SourceDetails&)
{
    // The framework sends no drag exit after a drop, so the highlight must be cleared here too.
    dragOver = false;
    processor.useTake();
    repaint();
}
} // namespace vell::brisanca::ui
