// Reading XML a user may have been sent: the nesting bound that keeps the
// framework's recursive parser off a hostile depth.
#include "processor/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (SafeXml, DepthCountsElementsNotTextThatLooksLikeThem)
{
    struct Case
    {
        const char* text;
        int depth; // the deepest element of the text
    };
    const Case cases[] = {
        { "<r/>", 1 },
        { "<?xml version=\"1.0\"?><r><a/><a/><a/></r>", 2 },
        { "<r><a><b>x</b></a><a/></r>", 3 },
        { "<r a=\"<q><q><q>\" b='>'><c/></r>", 2 },             // tags inside quoted values
        { "<r><!-- <q><q><q> --><c/></r>", 2 },                  // tags inside a comment
        { "<r><![CDATA[<q><q><q>]]><c/></r>", 2 },               // tags inside CDATA
        { "</x></x><r><a/></r>", 2 },                             // stray closes never buy depth
        { "<r><a><b", 3 },                                         // cut off inside a tag
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (vell::xmlDepthWithin (c.text, c.depth)) << c.text;
        EXPECT_FALSE (vell::xmlDepthWithin (c.text, c.depth - 1)) << c.text;
    }
}

TEST (SafeXml, FilesNestedDeeperThanTheBoundAreRefused)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deep.xml");

    // Deep enough to overflow the stack of a recursive parser.
    ASSERT_TRUE (file.replaceWithText ("<MIDI_MAP>" + nested (40000) + "</MIDI_MAP>"));
    EXPECT_EQ (vell::readUntrustedXml (file), nullptr);

    // The default bound takes a preset-shaped tree with room to spare; a
    // caller's own bound is honoured.
    ASSERT_TRUE (file.replaceWithText (nested (vell::defaultMaxXmlDepth)));
    EXPECT_NE (vell::readUntrustedXml (file), nullptr);
    EXPECT_EQ (vell::readUntrustedXml (file, 1 << 20, vell::defaultMaxXmlDepth - 1), nullptr);
    ASSERT_TRUE (file.replaceWithText (nested (vell::defaultMaxXmlDepth + 1)));
    EXPECT_EQ (vell::readUntrustedXml (file), nullptr);
    file.deleteFile();
}
