/*
 * Supplies the fonts, the colours and the custom drawing of menus, dialogs, title bars, lamps and
 * panels. `font` and `heading` fetch from two process-wide shelves, and `getTypefaceForFont` sends
 * the framework's own font lookups to the same shelves, so both routes end in the same faces.
 * Colours take two paths: the drawing code reads `palette()` at the time of painting, whereas the
 * framework's widgets use the ids that `applyColours` filled. Menu and dialog text with
 * right-to-left letters is prepared here; other text in them is mostly left to LookAndFeel_V4.
 */
#include "ui/kit/LookAndFeel.h"

#include "engine/Capitals.h"
#include "ui/kit/FallbackFace.h"
#include "ui/kit/FitText.h"
#include "ui/kit/WritingOrder.h"

#include <BinaryData.h>

#include <cmath>
#include <vector>

namespace vell::brisanca
{
namespace
{
// Both faces are made once per process, on first use, and kept until exit, so
// `font` and `heading` draw in them whether or not a look-and-feel exists. A
// letter a face lacks is drawn from a face of the system: a bold condensed one
// beside the body face, a bold one beside the wide heading face.
constexpr float bodyTracking = 0.06f, headingTracking = 0.18f;

using Face = juce::ReferenceCountedObjectPtr<FaceWithFallback>;

Face bodyTypeface()
{
    static const Face face = new FaceWithFallback (BinaryData::SairaCondensedSemiBold_ttf,
                                                   (size_t) BinaryData::SairaCondensedSemiBold_ttfSize,
                                                   { "DejaVu Sans", true, true });
    return face;
}

Face syncopate()
{
    static const Face face = new FaceWithFallback (
        BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize, { "DejaVu Sans", true, false });
    return face;
}

// Making a font allocates and copying one does not, so each face keeps the
// fonts made so far, one per height and kerning (up to a limit, in case some
// caller's heights never repeat), and the face laid out for each kerning
// (which a font keeps only while its kerning stays as made); painting asks
// for the same few fonts on every frame.
class FontShelf
{
public:
    // Takes the function and not the face, so building a shelf loads no font data; the face is
    // made at the first request.
    explicit FontShelf (Face (*faceOf)()) : face (faceOf) {}

    // Heights and kernings are compared exactly, which suits callers that pass the same constants
    // again; a height that differs slightly gets an entry of its own. The font is returned by
    // value, so a caller may resize its copy without touching the shelf.
    juce::Font at (float height, float kerning)
    {
        // Held from the search to the insertion, so two threads cannot change the vectors at once
        // or add the same font twice.
        const juce::SpinLock::ScopedLockType hold (lock);
        for (const auto& font : fonts)
            if (font.getHeight() == height && font.getExtraKerningFactor() == kerning)
                return font;
        const auto made = juce::Font (kernedFor (kerning)).withExtraKerningFactor (kerning).withHeight (height);
        // A full shelf still answers: the new font is returned but not kept, and is made again at
        // the next request.
        if (fonts.size() < maxFonts)
            fonts.push_back (made);
        return made;
    }

    juce::Typeface::Ptr faceFor (float kerning)
    {
        // `kerned` is shared with `at`, so this path needs the same lock.
        const juce::SpinLock::ScopedLockType hold (lock);
        return kernedFor (kerning);
    }

private:
    // The caller must hold `lock`. It is not taken here because juce::SpinLock is not re-entrant,
    // and a second attempt on the same thread would spin forever.
    juce::Typeface::Ptr kernedFor (float kerning)
    {
        for (const auto& [k, made] : kerned)
            if (k == kerning)
                return made;
        auto made = face()->withKerning (kerning);
        if (kerned.size() < maxFonts)
            kerned.emplace_back (kerning, made);
        return made;
    }

    // Applies to `fonts` and `kerned` separately, so each can hold 64 entries.
    static constexpr size_t maxFonts = 64;
    Face (*face)();
    juce::SpinLock lock;
    std::vector<juce::Font> fonts;
    std::vector<std::pair<float, juce::Typeface::Ptr>> kerned;
};

FontShelf& bodyShelf()
{
    static FontShelf shelf (bodyTypeface);
    return shelf;
}

FontShelf& headingShelf()
{
    static FontShelf shelf (syncopate);
    return shelf;
}
} // namespace

LookAndFeel::LookAndFeel()
    : bodyFace (bodyTypeface())
{
    // Makes the body face the one used wherever the framework asks for its default sans-serif
    // font.
    setDefaultSansSerifTypeface (bodyFace);
    applyColours();
}

LookAndFeel::~LookAndFeel() = default;

// Heights below 14 are raised to it, so `font (10.0f)` and `font (13.0f)` give the same font.
juce::Font LookAndFeel::font (float height) { return bodyShelf().at (std::max (height, 14.0f), bodyTracking); }

// Takes height and kerning as passed, without the minimum of 14 that the one-argument form
// applies.
juce::Font LookAndFeel::font (float height, float extraKerning) { return bodyShelf().at (height, extraKerning); }

juce::Font LookAndFeel::heading (float height)
{
    // The height is scaled before the minimum applies: 20 becomes 14.4 and 13 becomes 9.36, but 11
    // would be 7.92 and is raised to 8.658009. Requests below about 12.03 therefore look alike.
    return headingShelf().at (std::max (0.72f * height, 8.658009f), headingTracking);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    // A font of either face, or a plain one (the framework's text fields and
    // lists), whose kerning differs from the face's it was made with.
    const auto& name = f.getTypefaceName();
    const auto kerning = f.getExtraKerningFactor();
    // The default sans-serif name gets the body face whatever style was asked for. Otherwise name
    // and style must both match, so another cut of the same family goes on to the framework's
    // lookup.
    if (name == juce::Font::getDefaultSansSerifFontName()
        || (name == bodyFace->getName() && f.getTypefaceStyle() == bodyFace->getStyle()))
        return bodyShelf().faceFor (kerning);
    if (const auto heading = syncopate(); name == heading->getName() && f.getTypefaceStyle() == heading->getStyle())
        return headingShelf().faceFor (kerning);
    return juce::LookAndFeel_V4::getTypefaceForFont (f);
}

// Copies the palette's colours into the ids, so after a palette change this must run again or the
// framework's widgets keep the old ones.
void LookAndFeel::applyColours()
{
    const auto& p = palette();
    // Text on an accent highlight takes the background colour, because `ink` is meant for the dark
    // or light ground and not for the accent fill.
    const std::pair<int, juce::Colour> ids[] {
        { juce::ResizableWindow::backgroundColourId, p.shade },
        { juce::PopupMenu::backgroundColourId, p.background },
        { juce::PopupMenu::textColourId, p.ink },
        { juce::PopupMenu::headerTextColourId, p.dim },
        { juce::PopupMenu::highlightedBackgroundColourId, p.accent },
        { juce::PopupMenu::highlightedTextColourId, p.background },
        { juce::TooltipWindow::backgroundColourId, p.background },
        { juce::TooltipWindow::textColourId, p.ink },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::textColourId, p.ink },
        { juce::AlertWindow::outlineColourId, p.outline },
        // The framework's file chooser, where the system has none of its own.
        { juce::FileChooserDialogBox::titleTextColourId, p.ink },
        { juce::ListBox::backgroundColourId, p.background },
        { juce::ListBox::outlineColourId, p.outline },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, p.accent },
        { juce::DirectoryContentsDisplayComponent::textColourId, p.ink },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, p.background },
        { juce::ComboBox::backgroundColourId, p.background },
        { juce::ComboBox::textColourId, p.ink },
        { juce::ComboBox::outlineColourId, p.track },
        { juce::ComboBox::arrowColourId, p.dim },
        { juce::Label::textColourId, p.ink },
        { juce::ScrollBar::thumbColourId, p.track },
        { juce::TextEditor::backgroundColourId, p.background },
        { juce::TextEditor::textColourId, p.ink },
        { juce::TextEditor::outlineColourId, p.track },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextButton::buttonColourId, p.face },
        { juce::TextButton::textColourOffId, p.ink },
        { juce::BubbleComponent::backgroundColourId, p.background },
        { juce::BubbleComponent::outlineColourId, p.outline },
    };
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
    // Drawn straight from the scheme rather than through an id: the buttons
    // in the title bar of a window the framework draws.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, p.shade);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.background);
    // The border is drawn after the fill, which would otherwise cover it; in the space style it is
    // the accent at 76 / 255, about 30 percent.
    g.setColour (p.spaceStyle ? p.accent.withAlpha ((juce::uint8) 0x4c) : p.outline);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& name)
{
    // Must come before the text is cut, since the cut measures with the context's current font.
    g.setFont (getPopupMenuFont());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Cut to the width it is then drawn in, at the framework's default minimum scale, which
    // `drawFittedText` also uses when given none. The text starts 12 pixels in and ends 4 before
    // the right edge.
    g.drawFittedText (ui::cutInReadingOrder (name, g.getCurrentFont(), (float) (area.getWidth() - 16),
                                             juce::Font::getDefaultMinimumHorizontalScaleFactor()),
                      area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* textColour)
{
    auto shown = text;
    // Other text passes through unchanged, and the framework shortens it if needed.
    if (! isSeparator && hasRightToLeft (text))
    {
        // The room the framework's drawing leaves the text, and its font.
        auto r = area.reduced (1);
        // A row of 200 by 24 is 198 by 22 after the first trim and 188 wide after this one. The
        // font limit is then 22 / 1.3 = 16.9, so the left column takes 17 and the right margin 3,
        // leaving 168 without icon or submenu. If these steps differed from the framework's, the
        // text would be cut to the wrong width.
        r.reduce (std::min (5, area.getWidth() / 20), 0);
        auto itemFont = getPopupMenuFont();
        const auto maxFontHeight = (float) r.getHeight() / 1.3f;
        // Shrinks this local copy for low rows, so the text is measured at the size it will be
        // drawn.
        if (itemFont.getHeight() > maxFontHeight)
            itemFont.setHeight (maxFontHeight);
        r.removeFromLeft (juce::roundToInt (maxFontHeight));
        if (icon != nullptr)
            r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
        // Room for the submenu arrow, sized from the menu font before any shrinking.
        if (hasSubMenu)
            r.removeFromRight ((int) (0.6f * getPopupMenuFont().getAscent()));
        r.removeFromRight (3);
        shown = ui::cutInReadingOrder (text, itemFont, (float) r.getWidth(), juce::Font::getDefaultMinimumHorizontalScaleFactor());
    }
    // The framework still draws the whole row; the text is the one argument that may differ from
    // what came in.
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, shown,
                                       shortcutKeyText, icon, textColour);
}

// Section headers and the measuring in `drawPopupMenuItem` use this font too, so a change here
// reaches them as well.
juce::Font LookAndFeel::getPopupMenuFont() { return font (15.0f); }

juce::Font LookAndFeel::getAlertWindowTitleFont() { return heading (20.0f); }

juce::Font LookAndFeel::getAlertWindowMessageFont() { return font (16.0f); }

juce::Font LookAndFeel::getAlertWindowFont() { return font (15.0f); }

int LookAndFeel::getPopupMenuBorderSize() { return 4; }

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    // The framework keeps a dialog's message nowhere but in its description,
    // after its title.
    const auto title = alert.getName(), description = alert.getDescription();
    // With the title "Save" and the description "Save. Done", the prefix is 6 characters long and
    // "Done" remains. A description without that prefix counts as having no message.
    const auto message = description.startsWith (title + ". ") ? description.substring (title.length() + 2) : juce::String();
    if (! hasRightToLeft (title) && ! hasRightToLeft (message))
    {
        LookAndFeel_V4::drawAlertBox (g, alert, textArea, layout);
        return;
    }

    // The box without its text, then each of the framework's lines, whole,
    // where the framework's drawing puts it (as LookAndFeel_V4 and
    // TextLayout::draw place the dialog's layout). A line's range counts the
    // characters of the title, two line breaks and the message, as the
    // framework joins them, one for each glyph of the look's faces.
    juce::TextLayout noText;
    LookAndFeel_V4::drawAlertBox (g, alert, textArea, noText);

    // Without an icon the text is centred; with one it starts 80 pixels further right and aligns
    // to the top left.
    const bool plain = alert.getAlertType() == juce::MessageBoxIconType::NoIcon;
    const auto bounds = alert.getLocalBounds().reduced (1);
    const juce::Rectangle<float> area ((float) bounds.getX() + (plain ? 0.0f : 80.0f), 30.0f, (float) bounds.getWidth(),
                                       (float) (bounds.getHeight() - getAlertWindowButtonHeight() - 20));
    // The top-left corner of the laid-out text once placed in `area`; line positions below are
    // offsets from it.
    const auto origin = juce::Justification (plain ? juce::Justification::centredTop : juce::Justification::topLeft)
                            .appliedToRectangle (juce::Rectangle<float> (layout.getWidth(), layout.getHeight()), area)
                            .getPosition();
    const auto text = message.isEmpty() ? title : title + "\n\n" + message;
    for (const auto& line : layout)
    {
        // Line breaks and trailing spaces are dropped so that they do not count in the width used
        // for centring.
        const auto words =
            text.substring (line.stringRange.getStart(), line.stringRange.getEnd()).removeCharacters ("\r\n").trimEnd();
        // The blank line between title and message has nothing to draw, and a line without runs
        // would leave no first run to read below.
        if (words.isEmpty() || line.runs.isEmpty())
            continue;
        // The first run's font and colour serve for the whole line, as title and message sit on
        // separate lines.
        const auto& run = *line.runs.getFirst();
        const auto span = line.getLineBoundsX();
        // Centres the words anew within the span the layout gave the line: a span from 20 to 120
        // and words 80 wide give x = 20 + 10 = 30.
        const auto x = plain ? span.getStart() + 0.5f * (span.getLength() - run.font.getStringWidthFloat (words))
                             : line.lineOrigin.x;
        juce::GlyphArrangement glyphs;
        // `lineOrigin.y` is a baseline, which is also what `addLineOfText` expects.
        glyphs.addLineOfText (run.font, words, origin.x + x, origin.y + line.lineOrigin.y);
        g.setColour (run.colour);
        glyphs.draw (g);
    }
}

void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                              bool drawTitleTextOnLeft)
{
    if (w <= 0 || h <= 0)
        return;
    const auto& p = palette();
    g.fillAll (p.shade);
    g.setColour (p.outline);
    g.fillRect (0, h - 1, w, 1);

    // A negative title width from the caller becomes 0.
    juce::Rectangle<int> title (titleSpaceX, 0, std::max (titleSpaceW, 0), h);
    if (icon != nullptr)
    {
        // In a bar 30 high the icon is 26 square with 2 pixels above and below, and the title
        // moves 30 to the right.
        g.drawImageWithin (*icon, title.getX(), 2, h - 4, h - 4, juce::RectanglePlacement::centred);
        title.removeFromLeft (h);
    }
    g.setFont (heading (16.0f));
    g.setColour (window.isActiveWindow() ? p.ink : p.dim);
    g.drawText (window.getName(), title, drawTitleTextOnLeft ? juce::Justification::centredLeft : juce::Justification::centred,
                true);
}

void LookAndFeel::drawLed (juce::Graphics& g, juce::Point<float> centre, bool on, juce::Colour colour, float size)
{
    // The lamp is wider than high: size 10 at (50, 20) covers x 41.5 to 58.5 and y 15 to 25.
    const juce::Rectangle<float> body (centre.x - 0.85f * size, centre.y - 0.5f * size, 1.7f * size, size);
    if (on)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x33));
        // The halo reaches 3 pixels past the sides and 2.5 past top and bottom, and is painted
        // first so that the body lies over it.
        g.fillRoundedRectangle (body.getX() - 3.0f, body.getY() - 2.5f, body.getWidth() + 6.0f, size + 5.0f, 3.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (body, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.fillRect (body.getX() + 1.0f, body.getY() + 1.0f, std::max (body.getWidth() - 2.0f, 0.0f), 1.0f);
        return;
    }
    // An unlit lamp keeps a faint outline in its own colour, so its place and meaning stay
    // visible.
    g.setColour (palette().background);
    g.fillRoundedRectangle (body, 1.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
    g.drawRoundedRectangle (body, 1.0f, 0.8f);
}

void LookAndFeel::drawRuleLabel (juce::Graphics& g, float x, float y, float right, const juce::String& badge,
                                 const juce::String& title)
{
    const auto& p = palette();
    // `cursor` moves rightwards past badge, title and dots in turn, while `y` is the line they are
    // centred on.
    float cursor = x + 6.0f;

    if (badge.isNotEmpty())
    {
        const auto badgeFont = heading (11.0f);
        const float bw = std::ceil (badgeFont.getStringWidthFloat (badge)) + 9.0f;
        const juce::Rectangle<float> box (cursor, y - 7.0f, bw, 14.0f);
        g.setColour (p.accent);
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (p.background);
        g.setFont (badgeFont);
        g.drawText (badge, box, juce::Justification::centred, true);
        cursor += bw + 8.0f;
    }

    const auto titleFont = heading (13.0f);
    // Capitals are made before measuring, because their width differs from that of the title as
    // passed.
    const auto text = inCapitals (title);
    const float tw = std::ceil (titleFont.getStringWidthFloat (text)) + 2.0f;
    g.setColour (p.ink);
    g.setFont (titleFont);
    g.drawText (text, juce::Rectangle<float> (cursor, y - 8.0f, tw, 16.0f), juce::Justification::centredLeft, false);
    cursor += tw + 10.0f;

    g.setColour (p.dim.withAlpha ((juce::uint8) 0x8c));
    // Dots stand 6 apart and stop 2 short of the end: from 100 to a right edge of 120 they fall at
    // 100, 106 and 112. A title that already reaches the end gets none.
    for (float dot = cursor; dot < right - 2.0f; dot += 6.0f)
        g.fillRect (dot, y - 0.5f, 1.5f, 1.5f);
}

// The unnamed float is ignored; the corner radius is fixed at 2.
void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float, const juce::String& title)
{
    const auto& p = palette();
    g.setColour (p.spaceStyle ? p.panel.withAlpha ((juce::uint8) 235) : p.panel);
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (p.outline);
    // Moving in by half a pixel keeps the 1-pixel stroke inside `area`, where it would otherwise
    // straddle the edge.
    g.drawRoundedRectangle (area.reduced (0.5f), 2.0f, 1.0f);
    if (title.isNotEmpty())
        drawRuleLabel (g, area.getX() + 14.0f, area.getY() + 18.0f, area.getRight() - 14.0f, {}, title);
}
} // namespace vell::brisanca
