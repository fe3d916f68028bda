/*
 * Paints the parts of the shore map, from sky and sea to stones, paths, chips and footer, into the
 * graphics context it is given. Stones, cursor and trail are placed through mapPoint, the same
 * geometry the hit tests use. What is costly to make is kept between frames: fonts and fixed words
 * in statics, the sky's colour bands in ShoreSky, and the label, footer and chip layout in
 * ShoreMapPaintCache, which remakes them when their inputs change. drawTypeChips expects chips and
 * boxes in the same order, which layChips produces.
 */
#include "shore/SonicMapDrawing.h"

#include "amalgama/MorphView.h"
#include "shore/ShoreMapGeometry.h"
#include "shore/SoundTypes.h"
#include "shore/StoneColours.h"
#include "ui/kit/FitText.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/kit/WritingOrder.h"
#include "ui/views/Aurora.h"
#include "ui/views/Pen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
// Making a font allocates, so each size is made once.
const juce::Font& bodyFont13()
{
    static const auto font = LookAndFeel::font (13.0f);
    return font;
}

const juce::Font& bodyFont14()
{
    static const auto font = LookAndFeel::font (14.0f);
    return font;
}

// Rounds to the nearest of three sizes: 10.4 gives 10, 10.5 gives 11, and 11.5 or more gives 12. A
// new size needs its own static here.
const juce::Font& headingFont (float height)
{
    static const auto h10 = LookAndFeel::heading (10.0f), h11 = LookAndFeel::heading (11.0f),
                      h12 = LookAndFeel::heading (12.0f);
    return height < 10.5f ? h10 : height < 11.5f ? h11 : h12;
}

Pen& pen() { return Pen::ofThisThread(); }

// Takes alpha as a byte from 0 to 255, so 0x40 is about a quarter; a larger value would wrap in
// the cast.
juce::Colour withAlpha (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

juce::Colour quietInk()
{
    const auto& f = fjord();
    return legible::reach (f.mist, f.deep, 5.0f);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

juce::Point<float> stonePoint (int w, int h, const Shore::Stone& stone) { return mapPoint (w, h, stone.x, stone.y); }
} // namespace

ShoreSky::ShoreSky()
{
    // These three clear stops are placeholders. drawShoreSky sets their colours by index on each
    // frame, so there must be exactly three, in this order.
    aurora.addColour (0.0, {});
    aurora.addColour (0.5, {});
    aurora.addColour (1.0, {});
    const auto& f = fjord();
    // The colours of sky, glow and sea stay fixed; drawing changes just the end points, which
    // depend on the view's height.
    sky.addColour (0.0, juce::Colour (0xff0d1b1f));
    sky.addColour (1.0, juce::Colour (0xff04100e));
    glow.addColour (0.0, withAlpha (f.frost, 0x1a));
    glow.addColour (1.0, withAlpha (f.frost, 0));
    sea.addColour (0.0, withAlpha (f.sea, 0x59));
    sea.addColour (1.0, withAlpha (f.black, 0xe6));
}

// Draws from back to front: the sky with its glow, the moving band of light, then the water. The
// sky is costly and still, so it is kept as bands of one colour; the other two are worked out
// again from `clock` on each call.
void drawShoreSky (juce::Graphics& g, int w, int h, float clock, ShoreSky& s)
{
    const float W = (float) w, H = (float) h;
    const auto vertical = [] (juce::ColourGradient& gradient, float top, float bottom)
    {
        gradient.point1 = { 0.0f, top };
        gradient.point2 = { 0.0f, bottom };
    };

    // An empty view has no pixel rows, and the column image below needs at least one.
    if (w <= 0 || h <= 0)
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int rows = (int) std::ceil (H * scale), columns = (int) std::ceil (W * scale);
    // The bands hold device rows, so a new scale, such as after a move to another display, makes
    // them stale just as a new size does.
    if (scale != s.bandsScale || s.bandsSize != juce::Point<int> (w, h))
    {
        // The two gradients as the framework draws them, one device pixel wide.
        juce::Image column (juce::Image::RGB, 1, rows, false, juce::SoftwareImageType());
        {
            // This context ends with its block, so the drawing is finished before the pixels are
            // read.
            juce::Graphics still (column);
            // The scale lets the gradients be given in view units while they fill device rows.
            still.addTransform (juce::AffineTransform::scale (scale));
            vertical (s.sky, 0.0f, H);
            still.setGradientFill (s.sky);
            still.fillAll();
            vertical (s.glow, 0.0f, 0.6f * H);
            still.setGradientFill (s.glow);
            still.fillAll();
        }
        s.bands.clear();
        // A band starts where the colour differs from the row above. If rows 0 to 3 share a colour
        // and row 4 differs, the bands start at 0 and 4, and a tall view needs few rectangles.
        for (int y = 0; y < rows; ++y)
            if (const auto c = column.getPixelAt (0, y); s.bands.empty() || s.bands.back().colour != c)
                s.bands.push_back ({ y, c });
        s.bandsEnd = rows;
        s.bandsSize = { w, h };
        s.bandsScale = scale;
    }
    for (size_t k = 0; k < s.bands.size(); ++k)
    {
        // A band ends where the next one starts, and the last ends at the final row. Dividing by
        // the scale returns to view units: at scale 2, rows 10 to 14 become y = 5 and height 2.
        const int bottom = k + 1 < s.bands.size() ? s.bands[k + 1].top : s.bandsEnd;
        g.setColour (s.bands[k].colour);
        g.fillRect (0.0f, (float) s.bands[k].top / scale, W, (float) (bottom - s.bands[k].top) / scale);
    }

    // The band sweeps from left to right and starts again every 64 s; beyond
    // its ends it is clear. Its colour changes only across the view, so it is
    // drawn as strips of one colour on whole device columns.
    const double c = clock;
    // The centre runs from -0.3 to 1.3 view widths, so the wrap happens beyond the edges in a view
    // wide enough to hide the band's 220 px half. At 32 s it is 0.8 - 0.3 = 0.5, the middle.
    const float xs = (float) (std::fmod (0.025 * c, 1.6) - 0.3) * W;
    // The outer stops have alpha 0, so the band fades out on both sides; the ramp positions
    // advance with the clock, so the colours drift as it moves.
    s.aurora.setColour (0, withAlpha (auroraRamp (0.02 * c), 0));
    s.aurora.setColour (1, withAlpha (auroraRamp (0.02 * c + 0.15), 0x17));
    s.aurora.setColour (2, withAlpha (auroraRamp (0.02 * c + 0.3), 0));
    // The band covers 220 px on either side of its centre, limited here to the device columns
    // inside the view. When it lies wholly outside, first is not below end and the loop does
    // nothing.
    const int first = std::max (0, (int) std::floor ((xs - 220.0f) * scale));
    const int end = std::min (columns, (int) std::ceil ((xs + 220.0f) * scale));
    // Takes the colour at the middle of a device column; xs - 220 maps to 0 and xs + 220 to 1 in
    // the gradient.
    const auto colourAt = [&] (int x) { return s.aurora.getColourAtPosition ((((float) x + 0.5f) / scale - (xs - 220.0f)) / 440.0f); };
    for (int x = first; x < end;)
    {
        const auto colour = colourAt (x);
        int next = x + 1;
        // Neighbouring columns of equal colour are joined into one strip, which saves fill calls
        // without changing the picture.
        while (next < end && colourAt (next) == colour)
            ++next;
        if (! colour.isTransparent())
        {
            g.setColour (colour);
            g.fillRect ((float) x / scale, 0.0f, (float) (next - x) / scale, H);
        }
        x = next;
    }

    auto& water = s.water;
    // The path object is kept in ShoreSky and refilled, not built anew for each frame.
    water.clear();
    water.startNewSubPath (0.0f, H);
    // Running 8 px past W puts the last wave point at or beyond the right edge. With W = 100 the
    // points end at 104; stopping at 96 would cut the corner. The two sines add up to 6 px at most
    // around H - 44.
    for (float x = 0.0f; x <= W + 8.0f; x += 8.0f)
        water.lineTo (x, H - 44.0f + 4.0f * std::sin (0.9f * clock + 0.025f * x) + 2.0f * std::sin (-1.3f * clock + 0.07f * x));
    water.lineTo (W, H);
    water.closeSubPath();
    vertical (s.sea, H - 44.0f, H);
    g.setGradientFill (s.sea);
    g.fillPath (water);
    g.setColour (withAlpha (fjord().frost, 0x40));
    pen().strokePath (g, water, juce::PathStrokeType (1.0f));
}

// x and y are fractions of the view, not of the map, so flakes also fall outside the map's frame;
// size is in px.
void drawFlake (juce::Graphics& g, int w, int h, float x, float y, float size, float alpha)
{
    g.setColour (fjord().frost.withAlpha (alpha));
    pen().fillEllipse (g, circle ({ x * (float) w, y * (float) h }, size));
}

void drawMapFrame (juce::Graphics& g, int w, int h)
{
    const auto map = mapArea (w, h);
    const float mapW = map.getWidth(), mapH = map.getHeight();

    g.setColour (withAlpha (fjord().well, 0x80));
    // Five lines each way split the map into quarters, with k = 0 and k = 4 on its edges. Each
    // direction is skipped when its lines would have no length.
    for (int k = 0; k <= 4; ++k)
    {
        if (mapW > 0.0f)
            g.drawHorizontalLine ((int) (102.0f + (float) k * mapH / 4.0f), 28.0f, 28.0f + mapW);
        if (mapH > 0.0f)
            g.drawVerticalLine ((int) (28.0f + (float) k * mapW / 4.0f), 102.0f, 102.0f + mapH);
    }

    // Words made once: a string made from a literal allocates.
    static const juce::String title ("SHORE"), dark ("DARK"), bright ("BRIGHT"), punchy ("PUNCHY");
    g.setColour (quietInk());
    g.setFont (headingFont (11.0f));
    // The height is clamped to 0..20 px, so a very low view gives an empty box and not a negative
    // one.
    g.drawText (title, juce::Rectangle<float> (14.0f, 12.0f, std::max (0.0f, (float) w - 28.0f), std::clamp ((float) h - 24.0f, 0.0f, 20.0f)),
                juce::Justification::centredLeft, false);

    g.setFont (bodyFont13());
    // The axis words start 4 px below the map, which begins at y = 102; PUNCHY sits above it, from
    // 84 to 100.
    const juce::Rectangle<float> axis (28.0f, 106.0f + mapH, mapW, 16.0f);
    g.drawText (dark, axis, juce::Justification::centredLeft, false);
    g.drawText (bright, axis, juce::Justification::centredRight, false);
    g.drawText (punchy, juce::Rectangle<float> (8.0f, 84.0f, mapW, 16.0f), juce::Justification::centredLeft, false);
}

void drawNoFolder (juce::Graphics& g, int w, int h)
{
    static const juce::String words ("CHOOSE A FOLDER OF SOUNDS");
    g.setColour (withAlpha (fjord().snow, 0xb2));
    g.setFont (headingFont (12.0f));
    g.drawText (words, mapArea (w, h), juce::Justification::centred, false);
}

void drawCurrentCursor (juce::Graphics& g, int w, int h, float x, float y, float dx, float dy)
{
    const auto& f = fjord();
    const auto p = mapPoint (w, h, std::clamp (x, 0.0f, 1.0f), std::clamp (y, 0.0f, 1.0f));
    // dx and dy are in map units. Both ends are clamped on their own, so the box stops at the
    // map's edge: x = 0.9 with dx = 0.3 ends at 1.0, not 1.2.
    const auto q = mapPoint (w, h, std::clamp (x + dx, 0.0f, 1.0f), std::clamp (y + dy, 0.0f, 1.0f));
    // A rectangle made from two corners accepts them in either order, so negative dx or dy work.
    // The extra 2 px keep a 4 px box visible when both are zero.
    const auto reach = juce::Rectangle<float> (p, q).expanded (2.0f);
    g.setColour (withAlpha (f.mint, 0x0f));
    g.fillRect (reach);
    g.setColour (withAlpha (f.mint, 0x40));
    pen().drawRect (g, reach, 1.0f);

    g.setColour (withAlpha (f.snow, 0xcc));
    pen().drawEllipse (g, circle (p, 12.0f), 1.2f);
    // The two ticks run from 4 to 9 px from the centre and so cross the ring, whose radius is 6
    // px.
    pen().drawLine (g, { p.x - 9.0f, p.y, p.x - 4.0f, p.y }, 1.0f);
    pen().drawLine (g, { p.x + 4.0f, p.y, p.x + 9.0f, p.y }, 1.0f);
}

// Lists the disc sizes in three groups of stoneDiscSteps: the dots, the glows at 2.6 times and the
// halos at 4 times their size. Step 2 gives 3.0, 7.8 and 12.0 px. drawStones finds a group by
// adding a multiple of stoneDiscSteps, and relies on the last entry being the largest. The array
// is static, so the returned span stays valid.
std::span<const float> stoneDiscDiameters()
{
    static const auto diameters = []
    {
        std::array<float, 3 * stoneDiscSteps> d {};
        for (int k = 0; k < stoneDiscSteps; ++k)
        {
            const float dot = 2.5f + 0.25f * (float) k;
            d[(size_t) k] = dot;
            d[(size_t) (stoneDiscSteps + k)] = 2.6f * dot;
            d[(size_t) (2 * stoneDiscSteps + k)] = 4.0f * dot;
        }
        return d;
    }();
    return diameters;
}

// Undoes the 0.25 px spacing of the table: a 4.25 px dot gives (4.25 - 2.5) * 4 = 7, whose entry
// is 2.5 + 1.75 = 4.25. The clamp keeps the step inside its group, as a larger one would pick a
// glow instead of a dot.
int stoneDiscStep (float diameter) { return std::clamp (juce::roundToInt ((diameter - 2.5f) * 4.0f), 0, stoneDiscSteps - 1); }

void drawStones (juce::Graphics& g, int w, int h, const juce::Array<Shore::Stone>& stones, const StoneScene& scene,
                 DiscLayer& layer)
{
    const auto& f = fjord();
    // The layer is given its sizes and scale first, then its area, then the discs, and is drawn
    // once after the loop.
    layer.prepare (stoneDiscDiameters(), g.getInternalContext().getPhysicalPixelScaleFactor());
    // Room for the largest halo around the map.
    layer.begin (g, mapArea (w, h).expanded (0.5f * stoneDiscDiameters().back() + 1.0f));

    for (int i = 0; i < stones.size(); ++i)
    {
        const auto& stone = stones.getReference (i);
        const auto p = stonePoint (w, h, stone);
        const int step = stoneDiscStep (dotDiameter (stone.seconds));
        // Stones are tinted towards frost by 5 % at the bottom of the map and 20 % at the top.
        const auto colour = stoneColour (stone).interpolatedWith (f.frost, 0.05f + 0.15f * stone.y);

        const bool inFilter = passesTypeFilter (scene.typeMask, stone.type);
        const float a = inFilter ? 0.65f + 0.35f * std::sin (scene.clock * (1.0f + 0.7f * stone.y) + 2.3f * (float) i) : 1.0f;
        // The hovered stone must still pass the filter, since the mask can change while the mouse
        // rests; the chosen stone is marked whatever its type.
        const bool marked = (i == scene.hover && inFilter) || i == scene.chosen;
        if (marked)
            layer.disc (2 * stoneDiscSteps + step, p, withAlpha (f.mint, 0x40));

        // isLoaded may be unset, so it is tested before the call, and it is not asked at all while
        // CURRENT is off.
        const bool loaded = scene.currentOn && scene.isLoaded && scene.isLoaded (i);
        // The halo, the glow and the dot are added from the largest to the smallest, with the glow
        // at 12 % of the stone's strength.
        layer.disc (stoneDiscSteps + step, p, colour.withAlpha (0.12f * a));
        layer.disc (step, p, marked ? f.snow : colour.withAlpha (loaded ? a : 0.8f * a));
    }
    layer.draw (g);
}

// Joins the marked stones in order and puts a ring on each. A mark off the map breaks the line:
// for 4, -1, 7, 9 there are three rings and a single line, from 7 to 9.
void drawHuella (juce::Graphics& g, int w, int h, const juce::Array<Shore::Stone>& stones, const juce::Array<int>& markStones)
{
    int previous = -1;
    for (const int s : markStones)
    {
        // The test rejects -1 as well as an index past the end of the stones.
        const bool onMap = juce::isPositiveAndBelow (s, stones.size());
        if (onMap)
        {
            const auto& stone = stones.getReference (s);
            const auto colour = stoneColour (stone);
            const auto p = stonePoint (w, h, stone);
            if (previous >= 0)
            {
                g.setColour (withAlpha (colour, 0x73));
                pen().drawLine (g, { stonePoint (w, h, stones.getReference (previous)), p }, 1.3f);
            }
            g.setColour (withAlpha (colour, 0xe6));
            pen().drawEllipse (g, circle (p, 11.0f), 1.2f);
        }
        previous = onMap ? s : -1;
    }
}

void drawGather (juce::Graphics& g, int w, int h, const juce::Array<Shore::Stone>& stones, const juce::Array<int>& gathered,
                 const juce::Array<int>& freeSlots)
{
    static const juce::String letters[] { "A", "B", "C", "D", "E", "F", "G", "H" };
    // Gives no point for an index outside the stones, so the loop below can leave out that ring
    // and the lines that touch it.
    const auto pointOf = [&] (int k) -> std::optional<juce::Point<float>>
    {
        const int s = gathered[k];
        if (! juce::isPositiveAndBelow (s, stones.size()))
            return std::nullopt;
        return stonePoint (w, h, stones.getReference (s));
    };

    // Stone k is paired with free slot k, so stones beyond the number of free slots are not drawn.
    const int n = std::min (gathered.size(), freeSlots.size());
    for (int k = 0; k < n; ++k)
    {
        // The clamp keeps the slot within the eight letters.
        const int slot = std::clamp (freeSlots[k], 0, 7);
        const auto colour = MorphView::slotColour (slot);
        const auto p = pointOf (k);
        if (! p)
            continue;
        // The line has the colour of the slot it leads to; the first stone has none before it.
        if (k >= 1)
            if (const auto before = pointOf (k - 1))
            {
                g.setColour (withAlpha (colour, 0x80));
                pen().drawLine (g, { *before, *p }, 1.2f);
            }
        g.setColour (colour);
        pen().drawEllipse (g, circle (*p, 18.0f), 1.8f);
        g.setFont (headingFont (10.0f));
        g.drawText (letters[slot], juce::Rectangle<float> (p->x + 5.0f, p->y - 19.0f, 16.0f, 14.0f), juce::Justification::centred,
                    false);
    }
}

void drawTrail (juce::Graphics& g, int w, int h, const std::vector<juce::Point<float>>& trail, float clock,
                std::optional<juce::Point<float>> target)
{
    const auto& f = fjord();
    const auto n = trail.size();
    // This return also protects the head lookup below, where n - 1 on an unsigned zero would wrap
    // to a huge index.
    if (n == 0)
        return;

    const auto at = [&] (size_t k) { return mapPoint (w, h, trail[k].x, trail[k].y); };
    for (size_t k = 1; k < n; ++k)
    {
        // Newer segments are stronger and wider. With 90 points, part goes from about 0.01 to
        // 0.99, so alpha rises from about 0.11 to 0.59 and the width from about 1.0 to 2.5 px.
        const float part = (float) k / (float) n;
        g.setColour (auroraRamp (0.05 * clock + 0.5 * part).withAlpha (0.5f * part + 0.1f));
        pen().drawLine (g, { at (k - 1), at (k) }, 1.0f + 1.5f * part);
    }

    const auto head = at (n - 1);
    g.setColour (withAlpha (f.mint, 0x33));
    pen().fillEllipse (g, circle (head, 22.0f));
    g.setColour (f.snow);
    pen().fillEllipse (g, circle (head, 6.0f));
    if (target)
    {
        g.setColour (withAlpha (f.mint, 0x80));
        pen().drawLine (g, { head, *target }, 1.0f);
    }
}

juce::String stoneLabel (const Shore::Stone& stone)
{
    juce::String text;
    // Type 0, or a type without a word, gets no prefix, so the label starts with the file's name.
    if (const auto word = vell::typeName (stone.type); stone.type != 0 && word.isNotEmpty())
        text << word << "   ";
    text << setApart (juce::File (stone.path).getFileNameWithoutExtension()) << "   " << juce::String (stone.seconds, 1) << " s";
    return text;
}

void drawStoneLabel (juce::Graphics& g, int w, int h, const juce::String& text, juce::Point<float> at)
{
    g.setColour (fjord().snow);
    g.setFont (bodyFont14());
    ui::drawCutText (g, text, labelArea (w, h, at), juce::Justification::centredLeft);
}

// layChips measures the labels with this font and drawTypeChips draws with it; using another in
// one place would make the text and its box disagree.
const juce::Font& chipFont()
{
    static const auto font = LookAndFeel::font (11.0f);
    return font;
}

void drawTypeChips (juce::Graphics& g, const std::vector<TypeChip>& chips, const std::vector<juce::Rectangle<float>>& boxes)
{
    const auto& f = fjord();
    g.setFont (chipFont());
    for (size_t i = 0; i < std::min (chips.size(), boxes.size()); ++i)
    {
        const auto& chip = chips[i];
        const auto box = boxes[i];
        // chipBoxes returns an empty box for a chip without room; skipping it here keeps the other
        // chips paired with their boxes.
        if (box.isEmpty())
            continue;

        g.setColour (chip.on ? withAlpha (chip.colour, 0x40) : withAlpha (f.black, 0xb2));
        pen().fillRoundedRectangle (g, box, 3.0f);
        g.setColour (chip.on ? chip.colour : withAlpha (chip.colour, 0x59));
        // The half-pixel inset keeps the 1 px outline inside the box; 17 is the 18 px height from
        // chipBoxes less that line.
        pen().drawRoundedRectangle (g, { box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, 17.0f }, 3.0f, 1.0f);
        g.setColour (chip.on ? f.snow : quietInk());
        g.drawText (chip.label, box, juce::Justification::centred, false);
    }
}

juce::String footerText (const FooterState& s)
{
    // While the shore listens, the progress replaces the whole line, including the hints.
    if (s.listening)
        return "LISTENING  " + juce::String (s.listened) + " / " + juce::String (s.total);

    juce::String text;
    text << s.stones << " SOUNDS  |  " << s.folder.getFileName();
    if (s.skippedNames > 0)
        text << "  |  " << s.skippedNames << (s.skippedNames == 1 ? " NAME" : " NAMES") << " NOT UTF-8, SKIPPED";
    if (s.currentOn)
        text << "  |  CURRENT: CLICK TO PLACE, DIPS 17 / 18 CARRY IT";
    // A running gather shows its count against the free slots in place of the hint on how to start
    // one.
    if (s.gathering)
        text << "  |  GATHERING " << s.gathered << " / " << s.freeSlots;
    else
        text << "  |  SHIFT-DRAG: GATHER INTO AMALGAMA";
    return text;
}

void drawFooter (juce::Graphics& g, int w, int h, const juce::String& text)
{
    g.setColour (quietInk());
    g.setFont (bodyFont13());
    const auto area = juce::Rectangle<float> (14.0f, (float) h - 24.0f, std::max (0.0f, (float) w - 28.0f), 16.0f);
    ui::drawCutText (g, text, area, juce::Justification::bottomLeft);
}

const juce::String& ShoreMapPaintCache::label (int index, const Shore::Stone& stone)
{
    // The index alone is not enough: after the stones are copied again, the same index can stand
    // for another file.
    if (index != labelIndex || stone.path != labelPath)
    {
        labelIndex = index;
        labelPath = stone.path;
        labelText = stoneLabel (stone);
    }
    return labelText;
}

const juce::String& ShoreMapPaintCache::footer (const FooterState& state)
{
    // The state is compared as a whole, so the text is built again just when a value in it
    // differs.
    if (footerState != state)
    {
        footerState = state;
        footerLine = footerText (state);
    }
    return footerLine;
}

void ShoreMapPaintCache::layChips (const std::array<int, 16>& counts, unsigned int mask, int width)
{
    // Counts and mask decide which chips there are and the width decides where they go, so a
    // change in any of them lays the chips out again.
    const auto wanted = std::pair { counts, mask };
    if (chipsMadeFor == wanted && chipsWidth == width)
        return;

    chipsMadeFor = wanted;
    chipsWidth = width;
    // The order matters: the list gives the labels, the labels give the widths, and the widths
    // give the boxes, so boxes[i] belongs to chipList[i].
    chipList = typeChipList (counts, mask);
    std::vector<float> widths;
    for (const auto& chip : chipList)
        widths.push_back (chipFont().getStringWidthFloat (chip.label));
    boxes = ui::chipBoxes (widths, width);
}
} // namespace vell::brisanca::ui
