#include "engine/Capitals.h"

namespace vell::brisanca
{
namespace
{
// The capital of a Greek or Cyrillic letter, or 0 when `c` is none that has one.
juce::juce_wchar greekOrCyrillicCapital (juce::juce_wchar c)
{
    // Greek: accented letters lose the accent (and keep the diaeresis).
    switch (c)
    {
        case 0x3ac: case 0x386: return 0x391; // ά Ά
        case 0x3ad: case 0x388: return 0x395; // έ Έ
        case 0x3ae: case 0x389: return 0x397; // ή Ή
        case 0x3af: case 0x38a: return 0x399; // ί Ί
        case 0x3cc: case 0x38c: return 0x39f; // ό Ό
        case 0x3cd: case 0x38e: return 0x3a5; // ύ Ύ
        case 0x3ce: case 0x38f: return 0x3a9; // ώ Ώ
        case 0x3ca: case 0x390: return 0x3aa; // ϊ ΐ
        case 0x3cb: case 0x3b0: return 0x3ab; // ϋ ΰ
        case 0x3c2: return 0x3a3;             // final ς
        case 0x491: return 0x490;             // ґ
        case 0x4cf: return 0x4c0;             // ӏ
        default: break;
    }
    if (c >= 0x3b1 && c <= 0x3c9)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44f)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45f)
        return c - 0x50;
    // Pairs of a capital and its small letter, capital first.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48a && c <= 0x4bf) || (c >= 0x4d0 && c <= 0x52f)) && (c & 1) != 0)
        return c - 1;
    if (c >= 0x4c1 && c <= 0x4ce && (c & 1) == 0)
        return c - 1;
    return 0;
}
} // namespace

juce::String inCapitals (const juce::String& text)
{
    juce::String capitals;
    capitals.preallocateBytes (text.getNumBytesAsUTF8() + 2);
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = (juce::uint32) t.getAndAdvance();
        if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7)) // not ÷
            capitals += juce::String::charToString ((juce::juce_wchar) (c - 0x20));
        else if (c == 0xdf) // ß
            capitals += "SS";
        else if (c == 0x153) // œ
            capitals += juce::String::charToString ((juce::juce_wchar) 0x152);
        else if (c == 0x131) // ı
            capitals += "I";
        else if (const auto capital = greekOrCyrillicCapital ((juce::juce_wchar) c); capital != 0)
            capitals += juce::String::charToString (capital);
        else
            capitals += juce::String::charToString ((juce::juce_wchar) c);
    }
    return capitals;
}
} // namespace vell::brisanca
