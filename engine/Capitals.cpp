#include "engine/Capitals.h"

namespace vell::brisanca
{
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
        else
            capitals += juce::String::charToString ((juce::juce_wchar) c);
    }
    return capitals;
}
} // namespace vell::brisanca
