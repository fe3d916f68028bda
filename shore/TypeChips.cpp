/*
 * Turns stone counts and a filter mask into the chips, the mask after a click, and the status
 * text. Bit t of the mask stands for type t, and zero means no filter. Nothing is stored here:
 * each call works from the mask it is given.
 */
#include "shore/TypeChips.h"

#include "shore/SoundTypes.h"
#include "shore/StoneColours.h"
#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
namespace
{
// `type` must not be negative: ALL's -1 would be an undefined shift.
bool holds (unsigned int mask, int type) { return (mask & (1u << type)) != 0; }

juce::String filterName (int type) { return type == 0 ? juce::String ("OTHER") : vell::typeName (type); }
} // namespace

std::vector<TypeChip> typeChipList (const std::array<int, 16>& counts, unsigned int mask)
{
    std::vector<TypeChip> chips;
    chips.push_back ({ "ALL", -1, fjord().frost, mask == 0 });
    // A filtered type without stones gets no chip, though the status line still names it.
    for (int type = 1; type < (int) counts.size(); ++type)
        if (counts[(size_t) type] > 0)
            chips.push_back ({ vell::typeName (type) + " " + juce::String (counts[(size_t) type]), type, typeColour (type),
                               holds (mask, type) });
    if (counts[0] > 0)
        chips.push_back ({ "OTHER " + juce::String (counts[0]), 0, fjord().mist, holds (mask, 0) });
    return chips;
}

// From mask 6 (types 1 and 2), clicking 1 gives 4; clicking 2 then gives 0, the same as ALL.
unsigned int clickedTypeMask (unsigned int mask, int type) { return type < 0 ? 0u : mask ^ (1u << type); }

juce::String typeFilterStatus (unsigned int mask)
{
    juce::StringArray names;
    for (int type = 0; type < vell::SoundType::count; ++type)
        if (holds (mask, type))
            names.add (filterName (type));
    return "SHORE  |  " + (mask == 0 ? juce::String ("EVERY SOUND") : "ONLY " + names.joinIntoString (" + "))
           + "   (CURRENT AND HUELLA STAY ON THESE)";
}
} // namespace vell::brisanca::ui
