#pragma once

// What the framework's XML parser will make of a text, found before it runs.
//
// The framework's parser recurses once per level of nesting, on some inputs
// scans the rest of the text again and again, and copies an attribute's whole
// value for every entity in it. Hostile text can so
// overflow the stack or keep the message thread busy for minutes. scanXml walks
// the text by the parser's own rules, step for step (a closing tag ends at its
// first '>', an unquoted attribute value ends the tag's attributes, comments and
// processing instructions are skipped wherever white space is, an unknown
// entity's name is read as markup), without building anything, without
// recursing past the bound it is given, and in time linear in the text. So what
// it reports is what the parser will do, not a guess from the look of the tags.

#include <juce_core/juce_core.h>

namespace vell
{
struct XmlScan
{
    // The walk stopped: the parser would nest deeper than the bound, read past
    // the end of the text (an "&#x" entity cut off by the end), go round for
    // ever (a processing instruction before text inside an element), scan the
    // text far more often than once, copy far more than the text while it
    // appends to attribute values, or coin more distinct names than any file
    // of ours holds. Nothing below is meaningful then.
    bool refused = false;

    bool parses = false;        // the parser returns an element
    bool errorReported = false; // the parser notes an error, also one it carries on after
    bool rootClosed = false;    // the root element ends with "/>" or with a closing tag's '>'
    int depth = 0;              // nesting of the deepest element; the root is 1
    int elements = 0;           // elements made, text elements not counted

    // Parses without error into a root element that ends where it should:
    // neither a text cut off before the end nor one the parser had to mend.
    bool whole() const { return ! refused && parses && ! errorReported && rootClosed; }
};

// Distinct tag and attribute names a text may use: every name becomes an entry
// of the framework's string pool, whose insertions grow with its size.
constexpr int maxXmlNames = 4096;

// `text` as the framework's parseXML (const String&) sees it, with nesting up
// to `maxDepth`. A DOCTYPE is not followed: callers refuse such texts first.
XmlScan scanXml (const juce::String& text, int maxDepth);
} // namespace vell
