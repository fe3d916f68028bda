/*
 * Turns two tables of eleven ARGB numbers into the palettes that getPalette hands out, and holds
 * the skin value that palette() reads. The palettes and the Fjord colours are built once, on first
 * use, and returned by const reference. currentSkin returns a reference that can be written to:
 * assigning through it changes the skin, and the next palette() call sees it.
 */
#include "ui/kit/Skin.h"

namespace vell::brisanca
{
namespace
{
Palette makePalette (const juce::uint32 (&argb)[11], bool spaceStyle)
{
    Palette p;
    // The order here is the order of the numbers in both colour tables, shade first and accent2
    // last, so moving one means moving it in all three.
    juce::Colour* fields[] { &p.shade, &p.panel, &p.outline, &p.background, &p.face, &p.spare,
                             &p.track, &p.dim,   &p.ink,     &p.accent,     &p.accent2 };
    for (size_t i = 0; i < 11; ++i)
        *fields[i] = juce::Colour (argb[i]);
    p.spaceStyle = spaceStyle;
    return p;
}

const juce::uint32 vellColours[11] { 0xff1c1a17, 0xff24211d, 0xff3b3630, 0xff11100e, 0xff2e2a25, 0xff5d564c,
                                     0xff383430, 0xff958b79, 0xffece2c6, 0xffffa040, 0xffd9de62 };
const juce::uint32 spaceColours[11] { 0xff070f0e, 0xff0c1816, 0xff1f3632, 0xff030807, 0xff13241f, 0xff2e4b45,
                                      0xff1a2f2b, 0xff76968c, 0xffe6eee0, 0xff6fe3bf, 0xffffb36b };
} // namespace

Skin& currentSkin()
{
    static Skin skin = Skin::space;
    return skin;
}

const Palette& getPalette (Skin skin)
{
    static const Palette vellPalette = makePalette (vellColours, false);
    static const Palette spacePalette = makePalette (spaceColours, true);
    return skin == Skin::space ? spacePalette : vellPalette;
}

Fjord::Fjord()
    : night (0xff030807), deep (0xff07110f), rim (0xff1a3430), black (0xff010403), well (0xff12302b),
      mist (0xff6f8f88), snow (0xfff2f8f8), frost (0xffeef6f8), sea (0xff13705c), mint (0xff59f0c8),
      ice (0xffaee3ff), sky (0xff6fb8e6), violet (0xffa48cff), pink (0xffff8fb8), amber (0xffffb36b)
{
}

const Fjord& fjord()
{
    static const Fjord instance;
    return instance;
}
} // namespace vell::brisanca
