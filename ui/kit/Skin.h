#pragma once

// The two skins of the instrument and their colours. Every paint of the
// controls, panels and canvas reads the palette of the current skin at the
// moment it paints; the large views and meters read `Fjord`, which is the
// same in both skins.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca
{
enum class Skin : int
{
    vell = 0,
    space = 1,
};

// The one process-wide skin (message thread). Starts as SPACE.
Skin& currentSkin();

struct Palette
{
    juce::Colour shade;      // darkest shade: window background, dimming, scrims
    juce::Colour panel;      // panel fill, the backing dim text is made legible on
    juce::Colour outline;    // outlines and frames
    juce::Colour background; // editor, popup and tooltip background; unlit LEDs
    juce::Colour face;       // raised button face, the light end of the knob body
    juce::Colour spare;      // kept with the palette, drawn by nothing
    juce::Colour track;      // slider track, text-editor outline
    juce::Colour dim;        // dim ink: ticks, rules, idle text, the status line
    juce::Colour ink;        // text, knob pointer
    juce::Colour accent;     // arcs, bars, LEDs, badges, highlighted menu rows
    juce::Colour accent2;    // the modulation dot and the LED of "acid" buttons
    bool spaceStyle = false; // selects the SPACE drawing variants
};

// The palette of `skin`; any value other than SPACE gives the VELL palette.
const Palette& getPalette (Skin skin);

// The palette of the current skin.
inline const Palette& palette() { return getPalette (currentSkin()); }

// The fixed display palette of the meters and the large views.
struct Fjord
{
    Fjord();

    juce::Colour night, deep, rim, black, well, mist, snow, frost, sea, mint, ice, sky, violet, pink, amber;
};

const Fjord& fjord();
} // namespace vell::brisanca
