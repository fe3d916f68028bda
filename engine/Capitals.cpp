#include "engine/Capitals.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <string>

namespace vell::brisanca
{
namespace
{
// Georgian's small letters (Mkhedruli), which upper-casing passes over.
bool isGeorgianSmall (char16_t c) { return c >= 0x10d0 && c <= 0x10ff; }

// `text` (UTF-16) upper-cased by Unicode's full case mapping with the Greek
// rule of capitals without accents (ICU's Greek upper-casing, which touches
// only Greek letters and the marks on them), its letters composed where
// Unicode has one character for a letter and its mark (the lone Ή comes out
// of the mapping as Η and a mark, which the faces draw apart).
void appendCapitals (std::u16string& out, const char16_t* text, int32_t length)
{
    if (length <= 0)
        return;
    // A letter's capital takes at most three letters.
    std::u16string upper ((size_t) length * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const auto written = u_strToUpper (upper.data(), (int32_t) upper.size(), text, length, "el", &status);
    if (U_FAILURE (status))
        return (void) out.append (text, (size_t) length);

    const auto at = out.size();
    // Composing may lengthen a few letters, never threefold.
    out.resize (at + (size_t) written * 3);
    const auto* composition = unorm2_getNFCInstance (&status);
    const auto composed = U_SUCCESS (status) ? unorm2_normalize (composition, upper.data(), written, out.data() + at, written * 3, &status) : 0;
    if (U_FAILURE (status))
        out.replace (at, std::u16string::npos, upper.data(), (size_t) written);
    else
        out.resize (at + (size_t) composed);
}
} // namespace

juce::String inCapitals (const juce::String& text)
{
    using Unit = juce::CharPointer_UTF16::CharType;
    const auto utf16 = text.toUTF16();
    const auto* units = reinterpret_cast<const char16_t*> (utf16.getAddress());
    const auto length = (int32_t) (utf16.findTerminatingNull().getAddress() - utf16.getAddress());

    std::u16string capitals;
    capitals.reserve ((size_t) length + 2);
    for (int32_t start = 0; start < length;)
    {
        const bool georgian = isGeorgianSmall (units[start]);
        auto end = start + 1;
        while (end < length && isGeorgianSmall (units[end]) == georgian)
            ++end;
        if (georgian)
            capitals.append (units + start, (size_t) (end - start));
        else
            appendCapitals (capitals, units + start, end - start);
        start = end;
    }
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const Unit*> (capitals.c_str())));
}
} // namespace vell::brisanca
