#pragma once

// The acknowledgements page: a dark overlay over the whole canvas listing, in
// engraved lettering that fades in line by line, who and what the instrument
// thanks. It scrolls when the list is taller than the page; any click,
// Return, Escape or Space closes it. Message thread only.
//
// The text of every line is laid out into glyphs when the list is built and
// drawn once into a coverage mask at the screen's pixel scale, so a frame only
// places and tints the masks.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vell::thanks
{
// How far line `order` has faded in at `clock` seconds after showing: from
// 0.25 s plus 18 ms a line, over 0.6 s, 0..1.
float fadeOf (float clock, float order);

// The footer's alpha at `clock`: nothing until 1.5 s, then rising to 0.8 at 2.3 s.
float footerAlpha (float clock);

// The glow's centre across the page at `clock`, as a fraction of its width.
float glowAt (float clock);

// The brightness factor of a line centred at `centreX` on a page `width`
// wide whose glow stands at `glow`: 0.86 far from the glow, up to 1.06 under it.
float shimmerOf (float centreX, float width, float glow);

class Page : public juce::Component,
             private juce::Timer
{
public:
    enum class Style : int
    {
        title = 1,
        detail = 2,
        heading = 3,
        name = 4,
    };

    struct Item
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> bounds; // in page units, before scrolling
        Style style = Style::name;
        float order = 0.0f; // build order, which staggers the fade-in
    };

    explicit Page (const juce::String& productName);
    ~Page() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Covers `parent` with the page (adding it there on first use), starts the
    // fade-in from the top and takes the keyboard focus.
    void showOver (juce::Component& parent);

    // The body face at `size`, plain, with `kerning` as its extra kerning.
    static juce::Font engraved (float size, float kerning);

    // Lays the list out for a page of width x height; nothing happens unless
    // both are above 0.
    void build (float width, float height);

    // The footer line: it mentions SCROLL only when the list is taller than the page.
    juce::String footerText() const;

    std::function<void()> onClose;
    juce::String productName;
    std::vector<Item> items;
    float scroll = 0.0f;
    float clock = 0.0f; // seconds since shown; every animation reads it
    float contentHeight = 0.0f;
    int hover = -1;

    // How many times the lines' masks were drawn: once per list layout and
    // pixel scale (read by the tests).
    int maskBuilds = 0;

    static constexpr int fastIntervalMs = 33;
    static constexpr int slowIntervalMs = 66;

private:
    void timerCallback() override;

    // One pass of the layout with names at size `nameSize`.
    void layOut (float nameSize, float width, float column, float margin);
    // The glyphs of every item and of the footer, fitted as paint draws them.
    void prepareGlyphs();
    // The dark gradient and the glow (an image slid across it) drawn once
    // for the page's size at `pixelScale` device pixels per unit.
    void prepareBackdrop (float pixelScale);
    // The masks of every item and of the footer at `pixelScale`.
    void prepareMasks (float pixelScale);
    // Fills `mask` with the current colour, its top left `offset` device
    // pixels from the page's origin plus `dy` units down, on whole device pixels.
    void drawMask (juce::Graphics&, const juce::Image& mask, juce::Point<int> offset, float dy) const;
    float maxScroll() const;
    void scrollBy (float amount);
    void close();

    // Per item: its glyphs fitted into its box at y 0, and its text's width.
    std::vector<juce::GlyphArrangement> glyphs;
    std::vector<float> textWidths;
    juce::GlyphArrangement footer;

    // A glyph arrangement drawn into a single-channel image at the pixel
    // scale, and where the image's top left sits in device pixels when the
    // arrangement is drawn at the page's origin.
    struct Mask
    {
        juce::Image image;
        juce::Point<int> offset;
    };
    std::vector<Mask> masks; // per item, then the footer's; empty until painted
    float maskScale = 0.0f;
    juce::Image backdrop, glowImage;
    float backdropScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace vell::thanks
