#include "processor/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

// Each step below mirrors a step of the framework's XmlDocument (JUCE 7.0.5,
// juce_XmlDocument.cpp) in the same order, with the same character-pointer
// operations, so that the input position, the out-of-data flag and the error
// flag move exactly as they do there. What differs: nothing is built, depth is
// counted and bounded, and the parser's searches ahead go through a memo, so a
// search the parser repeats from the same place costs the scan nothing while
// the parser's own cost is still added up. So is the cost of what the parser
// builds where it grows quadratically: an attribute's value is appended to
// once per entity and once per run of text between them, and every append
// measures and copies the whole value again.

namespace vell
{
namespace
{
using Ptr = juce::String::CharPointerType;

// The first occurrence of a needle at or after a position, remembered so that
// searching again from anywhere up to the answer is free.
class NextOf
{
public:
    explicit NextOf (const char* needleToFind) : needle (needleToFind), length (std::strlen (needleToFind)) {}

    const char* from (const char* start, const char* end)
    {
        if (searchedFrom == nullptr || start < searchedFrom || (found != nullptr && start > found))
        {
            searchedFrom = start;
            const std::string_view rest (start, (size_t) (end - start));
            const auto at = rest.find (std::string_view (needle, length));
            found = at == std::string_view::npos ? nullptr : start + at;
        }
        return found;
    }

private:
    const char* needle;
    size_t length;
    const char* searchedFrom = nullptr;
    const char* found = nullptr;
};

// One text the parser reads: the document, or the name of an unknown entity
// that the parser reads again as markup.
struct Source
{
    explicit Source (const juce::String& text) : end (text.toRawUTF8() + text.getNumBytesAsUTF8()) {}

    const char* end;
    NextOf semicolon { ";" }, tagEnd { ">" }, commentEnd { "-->" }, instructionEnd { "?>" };
};

struct NameHash
{
    using is_transparent = void;
    size_t operator() (std::string_view s) const noexcept { return std::hash<std::string_view>() (s); }
};

// Identifier characters exactly as the parser has them.
bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Ptr findEndOfToken (Ptr p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;
    return p;
}

class Scanner
{
public:
    Scanner (const juce::String& text, int maxDepth)
        : limit (maxDepth),
          budget (32 * (juce::uint64) text.getNumBytesAsUTF8() + (1 << 20)),
          appendBudget (256 * (juce::uint64) text.getNumBytesAsUTF8() + (16 << 20)),
          document (text),
          source (&document),
          input (text.getCharPointer())
    {
    }

    XmlScan run()
    {
        if (input.isEmpty())
        {
            result.errorReported = true;
            return result;
        }

        // The header: white space (with comments and instructions) and an XML declaration.
        skipNextWhiteSpace();
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto* headerEnd = find (source->instructionEnd);
            if (headerEnd == nullptr)
            {
                result.errorReported = true;
                return result;
            }
            input = Ptr (headerEnd + 2);
            skipNextWhiteSpace();
        }

        // The parser would read a document type's entities (and files they name).
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            result.refused = true;
            return result;
        }

        bool closed = false;
        const bool made = readNextElement (closed);
        result.parses = made && ! errorOccurred;
        result.rootClosed = closed;
        result.refused = stopped;
        return result;
    }

private:
    //==========================================================================
    void setLastError (bool carryOn)
    {
        result.errorReported = true;
        errorOccurred = ! carryOn;
    }

    void refuse() { stopped = true; }

    // The parser's search ahead from the current position, with its cost.
    const char* find (NextOf& next)
    {
        const char* from = input.getAddress();
        const char* found = next.from (from, source->end);
        cost += (juce::uint64) ((found != nullptr ? found : source->end) - from);
        if (cost > budget)
            refuse();
        return found;
    }

    // One append of `bytes` to an attribute value that holds `valueBytes`:
    // the parser measures the value, copies it into a new block and adds to it.
    // Appending nothing does none of that.
    void noteAppend (juce::uint64& valueBytes, juce::uint64 bytes)
    {
        if (bytes == 0)
            return;
        appendCost += 2 * valueBytes + bytes;
        valueBytes += bytes;
        if (appendCost > appendBudget)
            refuse();
    }

    void noteName (Ptr start, Ptr end)
    {
        const std::string_view name (start.getAddress(), (size_t) (end.getAddress() - start.getAddress()));
        if (name.empty() || names.find (name) != names.end())
            return;
        names.emplace (name);
        if ((int) names.size() > maxXmlNames)
            refuse();
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    //==========================================================================
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto* closeComment = find (source->commentEnd);
                    if (closeComment == nullptr)
                    {
                        outOfData = true;
                        break;
                    }
                    input = Ptr (closeComment + 3);
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    const auto* closeBracket = find (source->instructionEnd);
                    if (closeBracket == nullptr)
                    {
                        outOfData = true;
                        break;
                    }
                    input = Ptr (closeBracket + 2);
                    continue;
                }
            }

            break;
        }
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();
        juce::uint64 valueBytes = 0; // what the value holds so far, in UTF-8

        while (! outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;

            --input;

            if (c == '&')
            {
                noteAppend (valueBytes, readEntity (nullptr));
                if (stopped)
                    return;
            }
            else
            {
                const auto start = input;
                for (;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        noteAppend (valueBytes, (juce::uint64) (input.getAddress() - start.getAddress()));
                        ++input;
                        return;
                    }
                    if (character == '&')
                    {
                        noteAppend (valueBytes, (juce::uint64) (input.getAddress() - start.getAddress()));
                        break;
                    }
                    if (character == 0)
                    {
                        setLastError (false);
                        outOfData = true;
                        break;
                    }
                    ++input;
                }
            }
        }
    }

    // Reads one element at the current position. Returns whether the parser
    // makes one; `closed` tells whether it ended with "/>" or a closing tag.
    bool readNextElement (bool& closed)
    {
        closed = false;
        skipNextWhiteSpace();

        if (outOfData || stopped || *input != '<')
            return false;

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                setLastError (false);
                return false;
            }
        }

        if (depth + 1 > limit)
        {
            refuse();
            return true;
        }

        ++depth;
        result.depth = std::max (result.depth, depth);
        ++result.elements;
        noteName (input, endOfToken);
        input = endOfToken;
        readAttributesAndChildren (closed);
        --depth;
        return true;
    }

    void readAttributesAndChildren (bool& closed)
    {
        for (;;)
        {
            skipNextWhiteSpace();
            if (stopped)
                return;

            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                closed = true;
                return;
            }

            if (c == '>')
            {
                ++input;
                closed = readChildElements();
                return;
            }

            if (isIdentifierChar (c))
            {
                const auto attNameEnd = findEndOfToken (input);

                if (attNameEnd != input)
                {
                    const auto attNameStart = input;
                    input = attNameEnd;
                    skipNextWhiteSpace();

                    if (readNextChar() == '=')
                    {
                        skipNextWhiteSpace();
                        const auto nextChar = *input;

                        if (nextChar == '"' || nextChar == '\'')
                        {
                            noteName (attNameStart, attNameEnd);
                            readQuotedString();
                            continue;
                        }
                    }
                    else
                    {
                        setLastError (false);
                        return;
                    }
                }
            }
            else if (! outOfData)
            {
                setLastError (false);
            }

            return;
        }
    }

    // Returns true when the element ended with a closing tag and its '>'.
    bool readChildElements()
    {
        for (;;)
        {
            if (stopped)
                return false;

            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
            {
                setLastError (false);
                return false;
            }

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    const auto* closeTag = find (source->tagEnd);
                    if (closeTag == nullptr)
                        return false;
                    input = Ptr (closeTag + 1);
                    return true;
                }

                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    for (;;)
                    {
                        const auto c0 = *input;

                        if (c0 == 0)
                        {
                            setLastError (false);
                            outOfData = true;
                            break;
                        }
                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }
                        ++input;
                    }
                }
                else
                {
                    bool childClosed = false;
                    if (! readNextElement (childClosed))
                        return false;
                }
            }
            else
            {
                if (! readCharacters (preWhitespaceInput))
                    return false;

                // White space skipped a processing instruction that the text
                // block does not: the parser would go round here for ever.
                if (input == preWhitespaceInput)
                {
                    refuse();
                    return false;
                }
            }
        }
    }

    // A block of text between tags. Returns false where the parser leaves the
    // element (the text ran out).
    bool readCharacters (Ptr preWhitespaceInput)
    {
        input = preWhitespaceInput;

        for (;;)
        {
            if (stopped)
                return false;

            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto* closeComment = find (source->commentEnd);
                    if (closeComment == nullptr)
                    {
                        setLastError (false);
                        outOfData = true;
                        return false;
                    }
                    input = Ptr (closeComment + 3);
                    continue;
                }
                return true;
            }

            if (c == 0)
            {
                setLastError (false);
                outOfData = true;
                return false;
            }

            if (c == '&')
            {
                juce::String entity;
                readEntity (&entity);

                if (entity.startsWithChar ('<') && entity[1] != 0)
                    readEntityAsMarkup (entity);
            }
            else
            {
                for (;; ++input)
                {
                    auto nextChar = *input;

                    if (nextChar == '\r')
                    {
                        nextChar = '\n';
                        if (input[1] == '\n')
                            continue;
                    }

                    if (nextChar == '<' || nextChar == '&')
                        break;

                    if (nextChar == 0)
                    {
                        setLastError (false);
                        outOfData = true;
                        return false;
                    }
                }
            }
        }
    }

    // The parser reads the name of an unknown entity starting with '<' as
    // elements of the element it is in.
    void readEntityAsMarkup (const juce::String& entity)
    {
        const auto oldInput = input;
        const auto oldOutOfData = outOfData;
        auto* const oldSource = source;

        Source nested (entity);
        source = &nested;
        input = entity.getCharPointer();
        outOfData = false;

        for (bool closed = false; readNextElement (closed);)
        {
        }

        source = oldSource;
        input = oldInput;
        outOfData = oldOutOfData;
    }

    // Steps over an entity. `expansion` (when given) receives what the parser
    // would put in the text, as far as a markup check needs it. Returns the
    // bytes the parser adds to an attribute's value for it: a reference
    // ("&#1076;") adds its letter's UTF-8, not the length it is spelled in.
    juce::uint64 readEntity (juce::String* expansion)
    {
        auto add = [expansion] (const juce::String& s)
        {
            if (expansion != nullptr)
                *expansion += s;
        };

        ++input;

        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)
        {
            input += 4;
            add ("&");
            return 1;
        }
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0)
        {
            input += 5;
            add ("\"");
            return 1;
        }
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0)
        {
            input += 5;
            add ("'");
            return 1;
        }
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0)
        {
            input += 3;
            add ("<");
            return 1;
        }
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)
        {
            input += 3;
            add (">");
            return 1;
        }
        else if (*input == '#')
        {
            // The number as the parser reads it, digit by digit.
            juce::int64 charCode = 0;
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;

                while (input[0] != ';')
                {
                    const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);

                    if (hexValue < 0 || ++numChars > 8)
                    {
                        setLastError (true);
                        break;
                    }
                    charCode = (charCode << 4) | hexValue;
                    ++input;
                }

                // The parser steps over the character that ended the number,
                // even when that is the end of the text.
                if (input.isEmpty())
                {
                    refuse();
                    return 0;
                }
                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;

                for (;;)
                {
                    const auto firstChar = input[0];

                    if (firstChar == 0)
                    {
                        setLastError (true);
                        return 0;
                    }
                    if (firstChar == ';')
                        break;
                    if (++numChars > 12)
                    {
                        setLastError (true);
                        break;
                    }
                    charCode = charCode * 10 + ((int) firstChar - '0');
                    ++input;
                }

                ++input;
            }
            else
            {
                setLastError (true);
                add ("&");
                return 1;
            }

            add ("#"); // one character, never the start of markup

            // The parser appends the code as one letter; a zero adds nothing.
            const auto letter = (juce::juce_wchar) charCode;
            return letter == 0 ? 0 : juce::CharPointer_UTF8::getBytesRequiredFor (letter);
        }
        else
        {
            const auto entityNameStart = input;
            const auto* closingSemiColon = find (source->semicolon);

            if (closingSemiColon == nullptr)
            {
                outOfData = true;
                add ("&");
                return 1;
            }

            input = Ptr (closingSemiColon + 1);
            // Without a DTD every other entity is unknown: the parser notes
            // it, carries on and keeps the name as it stands.
            setLastError (true);
            if (expansion != nullptr)
                *expansion += juce::String (entityNameStart, Ptr (closingSemiColon));
            return (juce::uint64) (closingSemiColon - entityNameStart.getAddress());
        }
    }

    //==========================================================================
    const int limit;
    const juce::uint64 budget;
    juce::uint64 cost = 0;
    const juce::uint64 appendBudget;
    juce::uint64 appendCost = 0;
    Source document;
    Source* source;
    Ptr input;
    bool outOfData = false;
    bool errorOccurred = false;
    bool stopped = false;
    int depth = 0;
    std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    XmlScan result;
};
} // namespace

XmlScan scanXml (const juce::String& text, int maxDepth)
{
    return Scanner (text, maxDepth).run();
}
} // namespace vell
