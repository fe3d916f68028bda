/*
 * Lays out, draws and animates the scrolling page of thanks. A new size leads from resized to
 * build, which tries name sizes until the list fits and then has prepareGlyphs shape the text;
 * paint turns the glyphs into masks when they are missing or the pixel scale has changed. After
 * that a frame depends on little more than the clock, the scroll and the hovered item. The timer
 * advances the clock, and the input handlers change the other two and ask for a repaint. Items,
 * glyphs and text widths share one index, with the footer's mask placed after the last item's.
 */
#include "ui/editor/ThanksPage.h"

#include "engine/Capitals.h"
#include "ui/editor/ThanksEntries.h"
#include "ui/kit/LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace vell::thanks
{
namespace
{
// The footer line starts 24 units above the bottom edge and is 16 high, so it stays inside this
// strip.
constexpr float footerRoom = 30.0f; // the page height the list may not use
constexpr float columnLimit = 1100.0f;
constexpr float largestName = 17.0f, smallestName = 11.0f, nameStep = 0.5f;
constexpr float detailWidth = 600.0f;
constexpr float ruleLength = 56.0f, ruleGap = 18.0f;

juce::Colour baseColour (Page::Style style)
{
    // Names take the title's ink from the return below the switch, which also covers a value
    // outside the enum.
    switch (style)
    {
        case Page::Style::title: return juce::Colour (0xffdcd8cc);
        case Page::Style::detail: return juce::Colour (0xff8a877e);
        case Page::Style::heading: return juce::Colour (0xff56544e);
        case Page::Style::name: break;
    }
    return juce::Colour (0xffdcd8cc);
}

// The heading style's ink again, used for the rules beside a heading and for the footer.
const juce::Colour headingInk { 0xff56544e };

// The inverse of a pixel scale whose product with it is exactly 1, so that
// a mask scaled back to units lands on the device pixels as a plain blit.
float unitsPerPixel (float pixelScale)
{
    const auto inverse = 1.0f / pixelScale;
    // Rounding can leave 1 / scale a hair off, so the floats just below and just above it are
    // tried too. If none of the three multiplies back to exactly 1, the plain quotient has to do.
    for (const auto candidate : { inverse, std::nextafter (inverse, 0.0f), std::nextafter (inverse, 2.0f * inverse) })
        if (candidate * pixelScale == 1.0f)
            return candidate;
    return inverse;
}

juce::String textOf (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// Upper case that also covers the accented Latin letters of the names (the
// framework's own follows the C locale, which leaves them small).
juce::String upper (const juce::String& text)
{
    juce::String result;
    // Latin-1 small letters lie 0x20 above their capitals: 0xe9 (e acute) becomes 0xc9. 0xf7 is
    // the division sign and no letter, and 0xff is left out because its capital lies outside this
    // block.
    for (auto c : inCapitals (text))
        result += (c >= 0xe0 && c <= 0xfe && c != 0xf7) ? (juce::juce_wchar) (c - 0x20) : c;
    return result;
}
} // namespace

float fadeOf (float clock, float order) { return std::clamp ((clock - 0.25f - 0.018f * order) / 0.6f, 0.0f, 1.0f); }

float footerAlpha (float clock) { return std::min (std::max (clock - 1.5f, 0.0f), 0.8f); }

// Swings between 0.08 and 0.92 of the width, one full swing taking about 90 s (2 pi / 0.07).
float glowAt (float clock) { return 0.5f + 0.42f * std::sin (0.07f * clock); }

float shimmerOf (float centreX, float width, float glow)
{
    // u is the distance from the glow in half page widths. On a page 1000 wide with the glow at
    // 0.5, a line centred at 750 has u = 0.5 and gets 0.96; at u = 1 both branches give 0.86, so
    // no step shows.
    const float u = std::abs (centreX - glow * width) / (0.5f * width);
    return u <= 1.0f ? 0.86f + 0.2f * (1.0f - u) : 0.86f;
}

Page::Page (const juce::String& name) : productName (name)
{
    setWantsKeyboardFocus (true);
}

Page::~Page() = default;

juce::Font Page::engraved (float size, float kerning)
{
    return vell::brisanca::LookAndFeel::font (size, kerning);
}

//==============================================================================
void Page::showOver (juce::Component& parent)
{
    if (getParentComponent() != &parent)
        parent.addAndMakeVisible (this);
    // A handler set by the owner is kept, and must then hide the page itself, since close() only
    // stops the timer before calling it.
    if (! onClose)
        onClose = [this]
        {
            stopTimer();
            setVisible (false);
        };

    // A changed size calls resized and so lays the list out anew; shown again at the same size,
    // the page keeps its layout and masks.
    setBounds (0, 0, parent.getWidth(), parent.getHeight());
    setVisible (true);
    scroll = 0.0f;
    clock = 0.0f;
    startTimer (fastIntervalMs);
    toFront (true);
    // Comes after the page is made visible, as the framework gives the focus only to a component
    // that is showing.
    grabKeyboardFocus();
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::resized() { build ((float) getWidth(), (float) getHeight()); }

//==============================================================================
void Page::build (float width, float height)
{
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (! (width > 0.0f && height > 0.0f))
        return;

    const float visible = height - footerRoom;
    // A page 1200 wide gets the full 1100 and margins of 50; one 800 wide gets 720 and margins of
    // 40. The floor of 1 keeps the column positive on a tiny page.
    const float column = std::max (std::min (columnLimit, width - 80.0f), 1.0f);
    const float margin = (width - column) / 2.0f;

    float nameSize = largestName;
    layOut (nameSize, width, column, margin);
    // Each pass replaces the items and contentHeight. At most 12 passes follow the first, since
    // 0.5 steps lead from 17 to 11 exactly; a list still too tall at 11 is left to scroll.
    while (nameSize > smallestName && contentHeight > visible)
    {
        nameSize -= nameStep;
        layOut (nameSize, width, column, margin);
    }

    // A list shorter than the room above the footer is centred in it. The shift goes into the
    // bounds themselves, so painting and hit testing both see it.
    if (visible > contentHeight)
        for (auto& item : items)
            item.bounds.translate (0.0f, (visible - contentHeight) / 2.0f);

    // The new layout may be shorter than the old one, so the scroll is brought back into range
    // before anything is painted.
    scroll = std::clamp (scroll, 0.0f, maxScroll());
    prepareGlyphs();
}

void Page::layOut (float nameSize, float width, float column, float margin)
{
    items.clear();
    // Spacing shrinks with the names: 1 at size 17, about 0.65 at size 11. Headings and details
    // keep their type size.
    const float s = nameSize / largestName;
    float y = 34.0f * s;
    float order = 0.0f;
    const auto nameFont = engraved (nameSize, 0.1f);
    const float gap = 30.0f * s;
    const float rowHeight = 1.75f * nameSize;

    juce::StringArray row;
    float rowWidth = 0.0f;

    // A full-width item passes a width of 0; every item is centred on the page.
    auto add = [&] (const juce::String& text, const juce::Font& font, float h, float w, Style style)
    {
        // A width beyond the column falls back to the column, so a 600 wide detail still fits a
        // narrow page.
        const float itemWidth = w > 0.0f && w <= column ? w : column;
        items.push_back ({ text, font, { (width - itemWidth) / 2.0f, y, itemWidth, h }, style, order });
        order += 1.0f;
        y += h;
    };

    auto flush = [&]
    {
        if (row.isEmpty())
            return;
        // Measures the whole row first, gaps included, so that it can be centred: a total of 900
        // in a column of 1100 starts 100 units in from the margin.
        float total = gap * (float) (row.size() - 1);
        for (const auto& name : row)
            total += nameFont.getStringWidthFloat (name);

        float x = margin + (column - total) / 2.0f;
        for (const auto& name : row)
        {
            const float w = nameFont.getStringWidthFloat (name);
            // The box is 2 units wider than the text on either side, which leaves room when
            // prepareGlyphs rounds it to whole units.
            items.push_back ({ name, nameFont, { x - 2.0f, y, w + 4.0f, rowHeight }, Style::name, order });
            order += 1.0f;
            x += w + gap;
        }
        y += rowHeight;
        row.clear();
        rowWidth = 0.0f;
    };

    add ("THANK YOU", engraved (12.0f, 0.5f), 18.0f, 0.0f, Style::heading);
    add (productName + " exists because of these people.", engraved (11.5f, 0.05f), 18.0f, 0.0f, Style::detail);
    y += 22.0f * s;

    for (const auto& entry : entries)
    {
        if (entry.kind == 1)
        {
            const auto name = upper (textOf (entry.text));
            const float w = nameFont.getStringWidthFloat (name);
            // With 600 units used, a gap of 30 and a name of 100, the row would reach 730 and
            // breaks in a column of 720. A name wider than the column still gets a row of its own,
            // because an empty row is never broken.
            if (! row.isEmpty() && rowWidth + gap + w > column)
                flush();
            rowWidth += w + (row.isEmpty() ? 0.0f : gap);
            row.add (name);
            continue;
        }

        // Names wait in the row until something else comes, so they must be placed before the next
        // heading or dedication takes its y.
        flush();
        const auto detail = textOf (entry.detail);
        if (entry.kind == 4)
        {
            add (upper (textOf (entry.text)), engraved (2.1f * nameSize, 0.22f), 2.6f * nameSize, 0.0f, Style::title);
            // The box height is chosen by character count: below 91 it has room for one line,
            // otherwise for two.
            add (detail, engraved (13.0f, 0.0f), detail.length() < 91 ? 20.0f : 38.0f, detailWidth, Style::detail);
        }
        else if (entry.kind == 0)
        {
            y += 18.0f * s;
            add (textOf (entry.text), engraved (10.5f, 0.6f), 20.0f, 0.0f, Style::heading);
            y += 8.0f * s;
        }
        else
        {
            y += 34.0f * s;
            add (upper (textOf (entry.text)), engraved (1.15f * nameSize, 0.16f), 1.9f * nameSize, 0.0f, Style::title);
            add (detail, engraved (13.0f, 0.0f), 20.0f, detailWidth, Style::detail);
        }
    }

    // Places names still waiting when the table ends with one; after a closing dedication the row
    // is already empty.
    flush();
    contentHeight = y + 24.0f * s;
}

void Page::prepareGlyphs()
{
    glyphs.assign (items.size(), {});
    textWidths.assign (items.size(), 0.0f);
    for (size_t k = 0; k < items.size(); ++k)
    {
        const auto& item = items[k];
        // Shaped at y 0 but at the final x, so scrolling needs only a vertical offset when the
        // line is drawn.
        const auto box = item.bounds.withY (0.0f).toNearestInt();
        glyphs[k].addFittedText (item.font, item.text, (float) box.getX(), 0.0f, (float) box.getWidth(),
                                 (float) box.getHeight(), juce::Justification::centred, 3, 0.9f);
        textWidths[k] = item.font.getStringWidthFloat (item.text);
    }

    const float width = (float) getWidth(), height = (float) getHeight();
    footer.clear();
    // footerText reads contentHeight, so the footer can be shaped only once the layout is settled.
    footer.addCurtailedLineOfText (engraved (10.0f, 0.0f), footerText(), 0.0f, 0.0f, width, true);
    footer.justifyGlyphs (0, footer.getNumGlyphs(), 0.0f, height - 24.0f, width, 16.0f, juce::Justification::centred);
    // An empty list never has the size paint expects, which forces new masks. Without this, a new
    // layout with the same number of items would go on showing the old lettering.
    masks.clear();
}

void Page::prepareMasks (float pixelScale)
{
    ++maskBuilds;
    maskScale = pixelScale;
    masks.resize (glyphs.size() + 1);
    for (size_t k = 0; k < masks.size(); ++k)
    {
        const auto& arrangement = k < glyphs.size() ? glyphs[k] : footer;
        // One pixel more on each side leaves room for the soft edges of the glyphs. An arrangement
        // without glyphs still gets an image of at least 1 x 1.
        const auto area = (arrangement.getBoundingBox (0, -1, true) * pixelScale).getSmallestIntegerContainer().expanded (1);
        auto& mask = masks[k];
        mask.offset = area.getPosition();
        mask.image = juce::Image (juce::Image::SingleChannel, std::max (area.getWidth(), 1), std::max (area.getHeight(), 1), true);
        juce::Graphics g (mask.image);
        g.setColour (juce::Colours::white);
        // The shift by the area's corner puts the lettering at the image's origin; mask.offset
        // keeps that corner so drawMask can put it back.
        arrangement.draw (g, juce::AffineTransform::scale (pixelScale).translated ((float) -area.getX(), (float) -area.getY()));
    }
}

void Page::drawMask (juce::Graphics& g, const juce::Image& mask, juce::Point<int> offset, float dy) const
{
    // The vertical move is rounded in device pixels: 11 units at a scale of 1.25 are 13.75 and
    // become 14. A fraction left here would blur the mask.
    const auto x = offset.x, y = offset.y + juce::roundToInt (dy * maskScale);
    const auto area = (mask.getBounds().translated (x, y).toFloat() / maskScale).getSmallestIntegerContainer();
    if (! g.clipRegionIntersects (area))
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    // The last argument makes the framework use the image as a stencil for the current colour,
    // which is how one mask serves dark edge, light edge and ink.
    g.drawImageTransformed (mask, juce::AffineTransform::translation ((float) x, (float) y).scaled (unitsPerPixel (maskScale)), true);
}

void Page::prepareBackdrop (float pixelScale)
{
    backdropScale = pixelScale;
    const float width = (float) getWidth(), height = (float) getHeight();
    const int w = std::max (1, juce::roundToInt (width * pixelScale));
    const int h = std::max (1, juce::roundToInt (height * pixelScale));

    // Not cleared first, as the gradient covers every pixel.
    backdrop = juce::Image (juce::Image::RGB, w, h, false);
    {
        juce::Graphics g (backdrop);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff161615), 0.0f, juce::Colour (0xff0c0c0b),
                                                           (float) h));
        g.fillAll();
    }

    // The glow's circle, centred 0.55 W from the image's left edge.
    const float radius = 0.55f * width * pixelScale;
    glowImage = juce::Image (juce::Image::ARGB, std::max (1, (int) std::ceil (2.0f * radius)), h, true);
    {
        juce::Graphics g (glowImage);
        const juce::Point<float> centre { radius, 0.35f * (float) h };
        // Both ends have the same colour and differ only in alpha, so the glow fades out without
        // turning grey.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x12fff4dc), centre, juce::Colour (0x00fff4dc),
                                                 centre.translated (radius, 0.0f), true));
        g.fillAll();
    }
}

juce::String Page::footerText() const
{
    return contentHeight > (float) getHeight() - footerRoom ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE";
}

//==============================================================================
void Page::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    const float t = clock;

    // The backdrop and its glow are blitted pixel for pixel; the glow drifts
    // by whole device pixels.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (pixelScale != backdropScale || backdrop.getWidth() != juce::roundToInt (width * pixelScale)
        || backdrop.getHeight() != juce::roundToInt (height * pixelScale))
        prepareBackdrop (pixelScale);
    if (pixelScale != maskScale || masks.size() != glyphs.size() + 1)
        prepareMasks (pixelScale);

    const float glow = glowAt (t);
    const auto toUnits = juce::AffineTransform::scale (unitsPerPixel (pixelScale));
    // The image's centre lies 0.55 widths from its left edge, hence the subtraction: on a page
    // 1000 wide with the glow at 0.5, the left edge goes to -50 and the centre to 500.
    const float glowLeft = std::round ((glow - 0.55f) * width * pixelScale) / pixelScale;
    g.drawImageTransformed (backdrop, toUnits);
    g.drawImageTransformed (glowImage, toUnits.translated (glowLeft, 0.0f));

    const int grooves[] { juce::roundToInt (width / 4.0f), juce::roundToInt (width / 2.0f),
                          juce::roundToInt (3.0f * width / 4.0f) };
    g.setColour (juce::Colour (0x59000000));
    for (int x : grooves)
        g.fillRect ((float) x, 0.0f, 1.0f, height);
    g.setColour (juce::Colour (0x06ffffff));
    for (int x : grooves)
        g.fillRect ((float) x + 1.0f, 0.0f, 1.0f, height);

    for (size_t k = 0; k < items.size() && k < glyphs.size(); ++k)
    {
        const auto& item = items[k];
        const auto& box = item.bounds;
        const float top = box.getY() - scroll;
        // Lines wholly above or below the page are skipped, so a long list costs only what is in
        // view.
        if (top + box.getHeight() < 0.0f || top > height)
            continue;

        const float a = fadeOf (t, item.order);
        if (a <= 0.0f)
            continue;

        const float brightness = item.style == Style::name && (int) k == hover ? 1.25f
                                                                              : shimmerOf (box.getCentreX(), width, glow);
        const auto ink = baseColour (item.style).withMultipliedBrightness (brightness);

        // Engraved: a dark edge above, a faint light edge below, the ink between.
        const float row = (float) juce::roundToInt (top);
        const auto& mask = masks[k];
        g.setColour (juce::Colours::black.withAlpha (0.75f * a));
        drawMask (g, mask.image, mask.offset, row - 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f * a));
        drawMask (g, mask.image, mask.offset, row + 1.0f);
        g.setColour (ink.withAlpha (a));
        drawMask (g, mask.image, mask.offset, row);

        if (item.style == Style::heading)
        {
            // For a text 100 wide centred at 500, the left rule runs from 376 to 432 and the right
            // one from 568 to 624.
            const float cx = box.getCentreX(), mid = top + box.getHeight() / 2.0f, half = textWidths[k] / 2.0f;
            g.setColour (headingInk.withAlpha (0.6f * a));
            g.fillRect (cx - half - ruleGap - ruleLength, mid, ruleLength, 1.0f);
            g.fillRect (cx + half + ruleGap, mid, ruleLength, 1.0f);
        }
    }

    g.setColour (headingInk.withAlpha (footerAlpha (t)));
    // The footer's glyphs already stand at their place on the page, so it takes no offset and does
    // not scroll.
    drawMask (g, masks.back().image, masks.back().offset, 0.0f);
}

//==============================================================================
void Page::timerCallback()
{
    const int interval = getTimerInterval();
    // Counts the nominal interval and not the time really passed, so late callbacks slow the
    // animation down instead of making it jump.
    clock += (float) interval / 1000.0f;
    // By 3 s the fades are over: the last of the 66 lines is done at about 2.02 s and the footer
    // at 2.3 s. Only the slow glow still moves, and the interval test makes the switch happen
    // once.
    if (clock > 3.0f && interval <= 59)
        startTimer (slowIntervalMs);
    repaint();
}

// Content 900 high on a page of 700 can scroll by 900 - 670 = 230.
float Page::maxScroll() const { return std::max (0.0f, contentHeight - ((float) getHeight() - footerRoom)); }

void Page::scrollBy (float amount)
{
    scroll = std::clamp (scroll + amount, 0.0f, maxScroll());
    repaint();
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY is a turn upwards, which moves towards the top and so lowers the scroll.
    scrollBy (-160.0f * wheel.deltaY);
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves key combinations to the components above, so shortcuts are not
    // swallowed here.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::pageUpKey
        || code == juce::KeyPress::pageDownKey)
    {
        const float step = code == juce::KeyPress::upKey     ? -120.0f
                           : code == juce::KeyPress::downKey ? 120.0f
                           : code == juce::KeyPress::pageUpKey ? -500.0f
                                                               : 500.0f;
        scrollBy (step);
        return true;
    }
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    return false;
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    int found = -1;
    // Bounds are kept unscrolled, so the scroll is taken off as in paint before testing the
    // pointer.
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].style == Style::name && items[k].bounds.translated (0.0f, -scroll).contains (e.position))
            found = (int) k;

    // Repaints only when another name is hit, not on every move.
    if (found != hover)
    {
        hover = found;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void Page::mouseUp (const juce::MouseEvent&) { close(); }
} // namespace vell::thanks
