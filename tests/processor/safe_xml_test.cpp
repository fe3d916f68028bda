// The one reader of XML from outside: what it decodes, what it refuses, and
// that a file in the wrong shape (a FIFO, a folder, too large) never holds it.
#include "processor/SafeXml.h"
#include "tests/OutsideFixtures.h"

#include <gtest/gtest.h>

namespace
{
juce::File folder()
{
    auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("safe-xml");
    f.createDirectory();
    return f;
}

juce::MemoryBlock bytes (std::initializer_list<int> values, const char* rest = "")
{
    juce::MemoryOutputStream out;
    for (int v : values)
        out.writeByte ((char) v);
    out << rest;
    return out.getMemoryBlock();
}
} // namespace

TEST (SafeXml, DecodesAsTheFrameworkDoesButNeverPastANul)
{
    const auto decode = [] (const juce::MemoryBlock& b) { return vell::xmlTextFromBytes (b.getData(), b.getSize()); };

    EXPECT_EQ (decode (bytes ({}, "<r/>")), juce::String ("<r/>"));
    EXPECT_EQ (decode (bytes ({ 0xef, 0xbb, 0xbf }, "<r/>")), juce::String ("<r/>")) << "a UTF-8 mark is dropped";
    EXPECT_EQ (decode (bytes ({ 0xff, 0xfe, '<', 0, 'r', 0, '/', 0, '>', 0 })), juce::String ("<r/>")) << "UTF-16";
    EXPECT_EQ (decode (bytes ({ '<', 'r', '/', '>', 0xe9 })), juce::String::fromUTF8 ("<r/>\xc3\xa9")) << "Windows-1252";

    EXPECT_FALSE (decode (bytes ({ '<', 'r', 0, ' ', 'a', '=', '"', '1', '"', '/', '>' })).has_value());
    EXPECT_FALSE (decode (bytes ({ '<', 'r', '/', '>', 0 })).has_value());
    EXPECT_FALSE (decode (bytes ({ 0xff, 0xfe, '<', 0, 0, 0, '>', 0 })).has_value()) << "a NUL unit in UTF-16";
}

TEST (SafeXml, TakesOnlyOneWholeElement)
{
    const juce::String good = "<?xml version=\"1.0\"?>\n<MAP><LINK a=\"1\"/></MAP>";
    EXPECT_NE (vell::parseUntrustedXml (good), nullptr);

    for (const auto& text : { good.dropLastCharacters (1),                   // the closing tag never ends
                              juce::String ("<MAP a=\"1\" b=\"2\" "),       // cut inside the root's tag
                              juce::String ("<MAP>&nbsp;</MAP>"),            // the parser notes an error
                              "<!-- x --><!DOCTYPE MAP>" + good,             // a document type
                              juce::String ("<MAP><LINK a=\"1\" b/></MAP>") }) // the parser fails
        EXPECT_EQ (vell::parseUntrustedXml (text), nullptr) << text;

    const auto deep = [] (int depth)
    { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); };
    EXPECT_NE (vell::parseUntrustedXml (deep (vell::defaultMaxXmlDepth)), nullptr);
    EXPECT_EQ (vell::parseUntrustedXml (deep (vell::defaultMaxXmlDepth), vell::defaultMaxXmlDepth - 1), nullptr);
    EXPECT_EQ (vell::parseUntrustedXml (deep (vell::defaultMaxXmlDepth + 1)), nullptr);
}

TEST (SafeXml, FilesThatAreNoFilesOrTooLargeGiveNothingAtOnce)
{
    const auto dir = folder();
    const auto file = dir.getChildFile ("some.xml");

    ASSERT_TRUE (file.replaceWithText ("<r><a/></r>"));
    EXPECT_NE (vell::readUntrustedXml (file), nullptr);
    EXPECT_EQ (vell::readUntrustedXml (file, 5), nullptr) << "larger than the bound";
    EXPECT_EQ (vell::readUntrustedXml (dir.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (vell::readUntrustedXml (dir), nullptr) << "a folder";

    ASSERT_TRUE (vell::testkit::makeFifo (file));
    std::unique_ptr<juce::XmlElement> read;
    EXPECT_TRUE (vell::testkit::returnsByItself (dir, [&] { read = vell::readUntrustedXml (file); }));
    EXPECT_EQ (read, nullptr);
    file.deleteFile();
}
