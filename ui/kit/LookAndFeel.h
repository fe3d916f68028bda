#pragma once

// The one look of the instrument: fonts, framework colour ids and the drawing
// of buttons, popup menus, dialogs and sliders in both skins. Colours come from the
// palette of the current skin at the moment of drawing.

#include "ui/kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // The framework draws headers in a bold copy of the menu font, which no
    // embedded face has; they are drawn in the body face instead.
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    // As the framework's, with a name too long for its row cut where it is
    // read last (see cutInReadingOrder).
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;
    // Dialogs: the title in the heading face, the rest in the body face.
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    // The framework lays out a dialog's title and message a word at a time:
    // where they hold letters written right to left, each line is drawn whole
    // instead, so that its words stand in the order they are read.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;
    // The title bar of a window the framework draws (the standalone
    // application's): the skin's shade, the title in the heading face.
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    // The body face (Saira Condensed SemiBold) at max(height, 14). Needs no
    // look-and-feel object.
    static juce::Font font (float height);

    // The body face at exactly `height`, drawn with `extraKerning`. (A font
    // of either face keeps its face only while its extra kerning stays as
    // made; with another, it takes the face again from the look-and-feel in
    // use, as the framework's plain fonts do.)
    static juce::Font font (float height, float extraKerning);

    // The heading face (Syncopate Bold) at max(0.72 x height, 8.658009).
    static juce::Font heading (float height);

    // Either face, laid out for the font's extra kerning, for a font of that
    // face's name or of the default face.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // A small lamp of size s (body 1.7 s x s) centred on `centre`.
    static void drawLed (juce::Graphics&, juce::Point<float> centre, bool on, juce::Colour colour, float size);

    // An optional number badge, an upper-case title and a dotted rule up to
    // `right`, all centred on the line y.
    static void drawRuleLabel (juce::Graphics&, float x, float y, float right, const juce::String& badge,
                               const juce::String& title);

    // A framed panel with an optional title. `cornerSize` is not read: the
    // corners are always 2.
    static void drawPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerSize, const juce::String& title);

    // Writes the framework colour ids from the palette of the current skin.
    void applyColours();

private:
    juce::Typeface::Ptr bodyFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vell::brisanca
