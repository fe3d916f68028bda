// The one reader of XML from outside: what it decodes, what it refuses, and
// that a file in the wrong shape (a FIFO, a folder, too large) never holds it.
#include "processor/SafeXml.h"
#include "tests/OutsideFixtures.h"
#include "tests/XmlCostShapes.h"

#include <gtest/gtest.h>

namespace
{
// Checks the path of outside XML in both directions: bytes become text, text becomes one element
// or null, a file is read under a size bound, and an element is written so that the same reader
// takes it back. Refusal shows as an empty optional, a null pointer or a false readable flag. The
// folder is the same on each run, so files left in it would meet the next run.
juce::File folder()
{
    auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("safe-xml");
    f.createDirectory();
    return f;
}

// Values are ints so that bytes above 0x7f can be listed without a narrowing error. A NUL has to
// come through values, since rest ends at its first one.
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
    // A lone 0xe9 is not valid UTF-8, so the bytes are read as Windows-1252, where it is an e with
    // an acute accent.
    EXPECT_EQ (decode (bytes ({ '<', 'r', '/', '>', 0xe9 })), juce::String::fromUTF8 ("<r/>\xc3\xa9")) << "Windows-1252";

    // Text that stopped at the NUL would be cut to "<r" without a sign; the whole input is refused
    // instead, even when the NUL only follows a complete element, as in the next check.
    EXPECT_FALSE (decode (bytes ({ '<', 'r', 0, ' ', 'a', '=', '"', '1', '"', '/', '>' })).has_value());
    EXPECT_FALSE (decode (bytes ({ '<', 'r', '/', '>', 0 })).has_value());
    // The zero bytes in the accepted UTF-16 case are halves of units. Here bytes 4 and 5 together
    // form a zero unit, and that is what is refused.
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

    // Nests exactly depth elements, the outermost counted, so the checks below sit on the limit
    // and one past it on either side.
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
    // The file holds 11 bytes, so a bound of 5 refuses content that was accepted just above.
    EXPECT_EQ (vell::readUntrustedXml (file, 5), nullptr) << "larger than the bound";
    EXPECT_EQ (vell::readUntrustedXml (dir.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (vell::readUntrustedXml (dir), nullptr) << "a folder";

    ASSERT_TRUE (vell::testkit::makeFifo (file));
    std::unique_ptr<juce::XmlElement> read;
    // Opening a FIFO that has no writer can block forever, so the read runs inside
    // returnsByItself, which turns a hang into a failed check.
    EXPECT_TRUE (vell::testkit::returnsByItself (dir, [&] { read = vell::readUntrustedXml (file); }));
    EXPECT_EQ (read, nullptr);
    // Removed so that the next run does not find a FIFO under this name.
    file.deleteFile();
}

TEST (SafeXml, WhatIsWrittenReadsBackAsItWasWithLettersAsLetters)
{
    // Letters must appear as raw UTF-8, while ampersands and the control characters 0x7f and 0x85
    // must appear as references. In "&#1076; &#65;" the ampersands are themselves escaped, or the
    // reader would turn the text into two letters.
    const struct
    {
        const char* what;
        juce::String value;
        const char* spelledAs; // how the bytes hold its last letter
    } cases[] = {
        { "Cyrillic", juce::CharPointer_UTF8 ("/\xd0\x9c\xd1\x83\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb0"), "\xd0\xb0" },
        { "Japanese", juce::CharPointer_UTF8 ("\xe3\x81\x82\xe3\x81\x84"), "\xe3\x81\x84" },
        { "beyond the first plane", juce::String::charToString (0x1f3b5), "\xf0\x9f\x8e\xb5" },
        { "ASCII the framework spells", "a^b`", "`" },
        { "markup", "a<b>\"c\"&'d'", "&amp;" },
        { "a reference in the text itself", "&#1076; &#65;", "&amp;#65;" },
        { "control characters", juce::String ("a\tb\nc\rd") + juce::String::charToString (0x7f), "&#127;" },
        { "a C1 control character", juce::String::charToString (0x85), "&#133;" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::XmlElement root ("R");
        // The value goes in as attribute and as text, because the two do not come back alike when
        // it holds a carriage return.
        root.setAttribute ("v", c.value);
        root.createNewChildElement ("T")->addTextElement (c.value);

        const auto written = vell::xmlToWrite (root, 1 << 20);
        EXPECT_TRUE (written.readable);
        // A letter written as a numeric reference would read back equal too, so only a look at the
        // bytes shows how it was spelled.
        EXPECT_TRUE (written.bytes.toString().contains (juce::CharPointer_UTF8 (c.spelledAs)));
        const auto read = vell::parseUntrustedXml (written.bytes.getData(), written.bytes.getSize());
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->getStringAttribute ("v"), c.value);
        // In element text a carriage return comes back as a line feed, so "c\rd" reads as "c\nd";
        // the attribute above keeps it.
        EXPECT_EQ (read->getChildByName ("T")->getAllSubText(), c.value.replace ("\r", "\n"));
    }

    // What the reader refuses, the writer calls unreadable: past the bound,
    // nested too deep, or too costly (a value of thousands of ampersands).
    juce::XmlElement costly ("R");
    costly.createNewChildElement ("M")->setAttribute ("file", juce::String::repeatedString ("&", vell::testkit::costlyAmpersands));
    juce::XmlElement deep ("R");
    auto* inner = &deep;
    // The root is already one level, so this many children make one level more than the reader's
    // default allows.
    for (int i = 0; i < vell::defaultMaxXmlDepth; ++i)
        inner = inner->createNewChildElement ("R");
    for (const auto* xml : { &costly, &deep })
    {
        const auto written = vell::xmlToWrite (*xml, 1 << 20);
        EXPECT_FALSE (written.readable);
        // The reader is run on the same bytes to show that the writer's verdict matches what a
        // later read would do.
        EXPECT_EQ (vell::parseUntrustedXml (written.bytes.getData(), written.bytes.getSize()), nullptr);
    }
    juce::XmlElement small ("R");
    EXPECT_TRUE (vell::xmlToWrite (small, 64).readable);
    // The same element passes with a bound of 64, so the bound alone makes it unreadable here.
    EXPECT_FALSE (vell::xmlToWrite (small, 10).readable);
}
