#pragma once

// The order, and the forms, in which the characters of a line are shown from
// left to right: the Unicode bidirectional algorithm and the joining of Arabic
// letters, both through GNU FriBidi. Text with no character that is written
// right to left is shown as it is stored, and needs none of this.

#include <juce_core/juce_core.h>

#include <vector>

namespace vell::brisanca
{
// Whether `c` is a letter of a script written right to left (Hebrew, Arabic,
// Syriac, Thaana, N'Ko, Samaritan, Mandaic, their presentation forms and the
// right-to-left scripts beyond the first plane), or a mark that makes text
// run right to left.
constexpr bool writtenRightToLeft (juce::juce_wchar c) noexcept
{
    return c >= 0x590
           && ((c <= 0x8ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfefc)
               || c == 0x200f || c == 0x202b || c == 0x202e || c == 0x2067
               || (c >= 0x10800 && c <= 0x10fff) || (c >= 0x1e800 && c <= 0x1efff));
}

// Whether `c` is a combining mark (a Hebrew point, an Arabic vowel sign, a
// combining accent), which is drawn on the letter before it.
bool combiningMark (juce::juce_wchar c) noexcept;

// Whether any character of `text` is written right to left.
bool hasRightToLeft (const juce::String& text) noexcept;

// `name` ready to be set among other words in a line: when it holds letters
// written right to left it is followed by a left-to-right mark (which shows
// nothing), so that a number after it ("   0.8 s") stays with what follows it
// instead of joining the name's run and standing before it. Any other name is
// returned as it is.
juce::String setApart (const juce::String& name);

// A line as it is shown: its characters from left to right, and for each
// whether it is joined to the one on its right (the letters of an Arabic
// word), so that nothing may be put between them but the marks on the
// letter: a letter joins the next letter across its marks.
struct ShownLine
{
    std::vector<juce::juce_wchar> characters;
    std::vector<bool> joinsNext;
};

// `text` as it is shown, one character for each of its characters. Each
// paragraph (the text between line breaks, which keep their places) runs left
// to right when it holds a letter written so (a name with Latin in it, a name
// with its file's extension, a line of the instrument's own words), else as
// its first letter that has a direction does, and its runs are ordered by the
// bidirectional algorithm. Arabic letters take
// the presentation form that joins them to their neighbours, a lam and the
// alef after it become their ligature and U+FEFF (which shows nothing), and
// brackets in a right-to-left run are mirrored. Combining marks stay after
// their letter, so each still draws over the letter before it.
void shownOrder (const juce::String& text, ShownLine& line);
} // namespace vell::brisanca
