/*
 * Turns a sound type into a table colour. Type 0 takes its colour from the stone's map x instead,
 * and stoneColour starts from plainStoneColour, so a change there shows in both.
 */
#include "shore/StoneColours.h"

#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"

#include <array>

namespace vell::brisanca::ui
{
juce::Colour typeColour (int type)
{
    static constexpr std::array<juce::uint32, 15> colours {
        0xffe55c2b, 0xfff08a4b, 0xfff2a65a, 0xffe8d36a, 0xffd9c27a, 0xffd4a373, 0xffc97a55, 0xff7f9cf5,
        0xff6fc3df, 0xff8fd3c1, 0xffa58fe0, 0xffe08fb6, 0xffb0aea4, 0xffc8db45, 0xff8f9b86,
    };
    // Type 0 has no entry, so type t sits at index t - 1: type 15 reads index 14.
    if (type >= 1 && type <= (int) colours.size())
        return juce::Colour (colours[(size_t) (type - 1)]);
    return juce::Colour (0xff57564f);
}

juce::Colour plainStoneColour (const Shore::Stone& stone)
{
    return stone.type == 0 ? auroraRamp (0.75 * stone.x) : typeColour (stone.type);
}

juce::Colour stoneColour (const Shore::Stone& stone)
{
    const auto colour = plainStoneColour (stone);
    return stone.type == 0 ? colour.interpolatedWith (fjord().frost, 0.2f) : colour;
}
} // namespace vell::brisanca::ui
