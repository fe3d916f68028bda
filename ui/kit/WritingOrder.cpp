#include "ui/kit/WritingOrder.h"

#include <fribidi.h>

#include <algorithm>

namespace vell::brisanca
{
bool hasRightToLeft (const juce::String& text) noexcept
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        if (writtenRightToLeft (t.getAndAdvance()))
            return true;
    return false;
}

bool combiningMark (juce::juce_wchar c) noexcept
{
    return c >= 0x300 && c <= 0x10ffff && fribidi_get_bidi_type ((FriBidiChar) c) == FRIBIDI_TYPE_NSM;
}

juce::String setApart (const juce::String& name)
{
    return hasRightToLeft (name) ? name + juce::String::charToString (0x200e) : name;
}

namespace
{
// What one paragraph needs on its way through the library, kept for the
// thread so that a line measured again reuses it.
struct Scratch
{
    std::vector<FriBidiChar> chars;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<FriBidiArabicProp> joins;
    std::vector<FriBidiChar> line;
    std::vector<FriBidiStrIndex> map;
};

// One paragraph, `length` characters from `chars` with their bidi `types`,
// shaped and put in the order it is shown, in place, and which of them join
// the one on their right marked in `joinsNext`. Left as it is when the library
// fails (it fails only when it cannot allocate).
void orderParagraph (FriBidiChar* chars, const FriBidiCharType* types, FriBidiStrIndex length,
                     std::vector<bool>::iterator joinsNext, Scratch& s)
{
    const auto n = (size_t) length;
    s.brackets.resize (n);
    s.levels.resize (n);
    s.joins.resize (n);

    fribidi_get_bracket_types (chars, length, types, s.brackets.data());
    // A paragraph that holds a left-to-right letter runs left to right, so
    // that its Latin keeps its place; else it runs as its first letter does.
    FriBidiParType direction = std::find (types, types + length, FRIBIDI_TYPE_LTR) != types + length
                                   ? FRIBIDI_PAR_LTR
                                   : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex (types, s.brackets.data(), length, &direction, s.levels.data()) == 0)
        return;

    fribidi_get_joining_types (chars, length, s.joins.data());
    fribidi_join_arabic (types, length, s.levels.data(), s.joins.data());
    fribidi_shape (FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, s.levels.data(), length, s.joins.data(), chars);

    // Reordering a copy, so that a failure leaves the shaped paragraph whole.
    s.line.assign (chars, chars + length);
    s.map.resize (n);
    for (size_t i = 0; i < n; ++i)
        s.map[i] = (FriBidiStrIndex) i;
    if (fribidi_reorder_line (FRIBIDI_FLAG_REORDER_NSM, types, length, 0, direction, s.levels.data(), s.line.data(),
                              s.map.data())
        == 0)
        return;
    std::copy (s.line.begin(), s.line.end(), chars);

    // In a right-to-left run a letter joined to the one before it in the text
    // (on its right) stands left of it. The marks on a letter stand after it
    // and join nothing: two letters join across them.
    const auto isMark = [&] (size_t v) { return types[s.map[v]] == FRIBIDI_TYPE_NSM; };
    for (size_t v = 0; v + 1 < n; ++v)
    {
        if (isMark (v))
            continue;
        auto w = v + 1;
        while (w < n && isMark (w))
            ++w;
        if (w == n)
            break;
        const auto left = (size_t) s.map[v], right = (size_t) s.map[w];
        joinsNext[(std::ptrdiff_t) v] = FRIBIDI_LEVEL_IS_RTL (s.levels[left]) && FRIBIDI_LEVEL_IS_RTL (s.levels[right])
                                        && (s.joins[left] & FRIBIDI_MASK_JOINS_RIGHT) != 0
                                        && (s.joins[right] & FRIBIDI_MASK_JOINS_LEFT) != 0 && right < left;
    }
}
} // namespace

void shownOrder (const juce::String& text, ShownLine& line)
{
    thread_local Scratch s;
    s.chars.clear();
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        s.chars.push_back ((FriBidiChar) t.getAndAdvance());

    const auto length = (FriBidiStrIndex) s.chars.size();
    s.types.resize (s.chars.size());
    fribidi_get_bidi_types (s.chars.data(), length, s.types.data());
    line.joinsNext.assign (s.chars.size(), false);

    // A paragraph ends before each line break; the break keeps its place.
    FriBidiStrIndex start = 0;
    for (FriBidiStrIndex i = 0; i <= length; ++i)
        if (i == length || s.types[(size_t) i] == FRIBIDI_TYPE_BS)
        {
            if (i > start)
                orderParagraph (s.chars.data() + start, s.types.data() + start, i - start,
                                line.joinsNext.begin() + start, s);
            start = i + 1;
        }

    line.characters.assign (s.chars.begin(), s.chars.end());
}
} // namespace vell::brisanca
