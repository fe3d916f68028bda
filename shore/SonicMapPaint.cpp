// The SHORE view's picture, back to front: sky, snow, grid and words, then the
// map's contents (CURRENT, stones, HUELLA, GATHER, trail, label, chips and the
// footer) once there is a folder to show.

#include "shore/SonicMap.h"

#include "shore/ShoreMapGeometry.h"
#include "shore/SonicMapDrawing.h"
#include "ui/views/ViewSupport.h"

namespace vell::brisanca::ui
{
void SonicMap::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    auto& shore = processor.shore;
    // Pictures made at the device resolution land on whole device pixels.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    drawShoreSky (g, w, h, clock, paintCache.sky);
    for (const auto& flake : flakes)
        drawFlake (g, w, h, flake.x, flake.y, flake.size, flake.alpha);
    drawMapFrame (g, w, h);

    if (! shore.folder.isDirectory())
    {
        drawNoFolder (g, w, h);
        return;
    }

    const auto values = liveValues (processor);
    const auto value = [&values] (int index) { return values[(size_t) index]; };
    const bool current = currentOn();
    const auto mask = (unsigned int) processor.shoreTypes;
    // Indices such as `hover` and `currentStone` outlive a frame and the list they were taken
    // from, so they are tested against the present stones before use.
    const auto valid = [this] (int stone) { return juce::isPositiveAndBelow (stone, stones.size()); };

    if (current)
    {
        // The box has an extent only along an axis whose own switch is on while the wind blows:
        // with dip17 on at depth 0.2 and dip18 off, it runs from x to x + 0.2 and has no height.
        const bool windBlows = value (P::ramp_shape) >= 0.5f;
        const float dx = windBlows && value (P::dip17_on) >= 0.5f ? value (P::dip17_depth) : 0.0f;
        const float dy = windBlows && value (P::dip18_on) >= 0.5f ? value (P::dip18_depth) : 0.0f;
        drawCurrentCursor (g, w, h, value (P::shore_x), value (P::shore_y), dx, dy);
    }

    // A stone outside the filter is never marked, even when the filter changed under the mouse.
    const int hovered = valid (hover) && passesTypeFilter (mask, stones.getReference (hover).type) ? hover : -1;
    StoneScene scene;
    scene.clock = clock;
    scene.typeMask = mask;
    scene.hover = hovered;
    scene.chosen = current ? processor.currentStone : auditionStone;
    scene.currentOn = current;
    scene.isLoaded = [&shore] (int stone)
    {
        // The lock is held for one lookup at a time, not for the whole drawing pass.
        const juce::ScopedLock sl (shore.lock);
        return shore.loaded.count (stone) > 0;
    };
    drawStones (g, w, h, stones, scene, paintCache.stoneLayer);

    drawHuella (g, w, h, stones, huellaStones);
    // With no empty slot there is no colour to ring a stone in. gatherEnd clears `gathered`, which
    // takes the rings away again.
    if (! gathered.isEmpty() && ! freeSlots.isEmpty())
        drawGather (g, w, h, stones, gathered, freeSlots);

    if (current && ! trail.empty())
    {
        std::optional<juce::Point<float>> target;
        // Without a valid stone the trail is still drawn, only without the line to a target.
        if (valid (processor.currentStone))
        {
            const auto& stone = stones.getReference (processor.currentStone);
            target = mapPoint (w, h, stone.x, stone.y);
        }
        drawTrail (g, w, h, trail, clock, target);
    }

    // The hovered stone wins over the CURRENT one. With CURRENT off, an auditioned stone gets no
    // label unless it is also under the mouse.
    const int labelled = hovered >= 0 ? hovered : current && valid (processor.currentStone) ? processor.currentStone : -1;
    if (labelled >= 0)
    {
        const auto& stone = stones.getReference (labelled);
        drawStoneLabel (g, w, h, paintCache.label (labelled, stone), mapPoint (w, h, stone.x, stone.y));
    }

    drawTypes (g);

    FooterState footer;
    footer.listening = ! shore.done.load();
    footer.listened = shore.listened.load();
    footer.total = shore.total.load();
    footer.stones = stones.size();
    footer.skippedNames = shore.skippedNames.load();
    footer.folder = shore.folder;
    footer.currentOn = current;
    footer.gathering = gathering;
    footer.gathered = gathered.size();
    footer.freeSlots = freeSlots.size();
    drawFooter (g, w, h, paintCache.footer (footer));
}

// Besides drawing the chips, this refills `typeChips`, the click areas that mouseDown tests.
void SonicMap::drawTypes (juce::Graphics& g)
{
    typeChips.clearQuick();
    std::array<int, 16> counts {};
    {
        const juce::ScopedLock sl (processor.shore.lock);
        // The counts come from the shore's own list, under its lock, and not from the view's copy.
        // A type outside 0 to 15 is passed over, which keeps the index inside the array.
        for (const auto& stone : processor.shore.stones)
            if (juce::isPositiveAndBelow (stone.type, (int) counts.size()))
                ++counts[(size_t) stone.type];
    }

    paintCache.layChips (counts, (unsigned int) processor.shoreTypes, getWidth());
    const auto& chips = paintCache.chips();
    const auto& boxes = paintCache.chipBoxes();
    drawTypeChips (g, chips, boxes);
    // `boxes` runs parallel to `chips`. A chip with an empty box was not drawn, so it gets no
    // click area either.
    for (size_t i = 0; i < chips.size(); ++i)
        if (! boxes[i].isEmpty())
            typeChips.add ({ boxes[i], chips[i].type });
}
} // namespace vell::brisanca::ui
