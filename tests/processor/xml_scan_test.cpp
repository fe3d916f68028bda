// The scan that tells, before the framework's parser runs, what the parser
// will make of a text: checked against the parser itself, case by case and on
// many thousands of damaged files.
#include "processor/XmlScan.h"
#include "tests/OutsideFixtures.h"

#include <gtest/gtest.h>

namespace
{
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (const auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return 1 + deepest;
}

int elementsOf (const juce::XmlElement& e)
{
    int count = 1;
    for (const auto* child : e.getChildIterator())
        if (! child->isTextElement())
            count += elementsOf (*child);
    return count;
}

// The scan and the parser agree on `text`; the parser runs only on texts the
// scan did not refuse, so a disagreement fails instead of crashing.
void expectAgreement (const juce::String& text, const vell::XmlScan& scan)
{
    juce::XmlDocument document (text);
    const auto xml = document.getDocumentElement();
    ASSERT_EQ (xml != nullptr, scan.parses) << text;
    ASSERT_EQ (document.getLastParseError().isNotEmpty(), scan.errorReported) << text;
    if (xml != nullptr)
    {
        ASSERT_EQ (depthOf (*xml), scan.depth) << text;
        ASSERT_EQ (elementsOf (*xml), scan.elements) << text;
    }
}

// Files of every kind the instrument reads, as its writers make them.
juce::StringArray seedFiles()
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    return {
        header + "<MIDI_MAP>\r\n  <LINK channel=\"1\" cc=\"20\" param=\"grain_size\"/>\r\n"
                 "  <LINK channel=\"3\" cc=\"7\" action=\"2\"/>\r\n</MIDI_MAP>\r\n",
        header + "<VELL_BRISANCA_DIP_TEMPLATES>\r\n  <TEMPLATE name=\"LOW &amp; SLOW\" shape=\"4\" rate=\"7\"\r\n"
                 "            depths=\"0.200 0.000 -0.300 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000\"/>\r\n"
                 "</VELL_BRISANCA_DIP_TEMPLATES>\r\n",
        header + "<PROPERTIES>\r\n  <VALUE name=\"skin\" val=\"0\"/>\r\n  <VALUE name=\"recent\" val=\"/a/b.wav&#10;/c.wav\"/>\r\n"
                 "  <VALUE name=\"xml\"><INNER a=\"1\"><DEEPER/></INNER></VALUE>\r\n</PROPERTIES>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELL_BRISANCA presetName=\"A &lt;B&gt;\" version=\"1.0.6\" root=\"\" "
        "shore=\"\" shoreMine=\"0\" shoreTypes=\"0\"><PARAM id=\"grain_size\" value=\"180.0\"/><PARAM id=\"level\" "
        "value=\"0.5\"/><MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"level\"/></MIDI_MAP><TAKE file=\"/t.wav\" "
        "from=\"1\"><MARK sample=\"10\" stone=\"2\" file=\"/s.wav\"/></TAKE><MORPH x=\"0.0\" y=\"-0.82\"><SLOT index=\"1\" "
        "file=\"/x.wav\" start=\"0.0\" end=\"1.0\"/></MORPH><MIDI_SETTINGS channel=\"0\"/></VELL_BRISANCA>",
        "<r><!-- c --><?pi x?><![CDATA[<a>]]>text &#x41; &#65; &<b><c/></b>; tail\r\n<d e='1'/></r>",
    };
}
} // namespace

TEST (XmlScan, FollowsTheParserThroughMarkupThatOnlyLooksLikeTags)
{
    struct Case
    {
        juce::String text;
        int depth; // the deepest element the parser makes
        bool whole;
    };
    const Case cases[] = {
        { "<r/>", 1, true },
        { "<?xml version=\"1.0\"?><r><a/><a/><a/></r>", 2, true },
        { "<r a=\"<q><q><q>\" b='>'><c/></r>", 2, true },        // tags inside quoted values
        { "<r><!-- <q><q><q> --><c/></r>", 2, true },             // tags inside a comment
        { "<r><![CDATA[<q><q><q>]]><c/></r>", 2, true },          // tags inside CDATA
        { "<r <!-- comments count as space --> a=\"1\"><c/></r>", 2, true },
        { "<r><b></x \"><a><a/></a>\"></r>", 3, true },           // a closing tag ends at its first '>'
        { "<r><b v=1 \"><a><a/></a>\"></r>", 3, true },           // an unquoted value ends the tag
        { "<r><a b=></a></r>", 2, true },                          // "></a>" is text, then "</a>" closes r
        { "<r>&<a><a/></a>;</r>", 3, false },                      // an unknown entity's name is markup
        { "<r>&nbsp;</r>", 1, false },                             // the parser notes it and carries on
        { "<r><a b/>&x;</r>", 2, false },                          // an error, then one that clears it
        { "<r><a></r", 2, false },                                 // the closing tag never ends
        { "<r x=\"1\" ", 1, false },                               // cut off inside the root's tag
        { "<r><a b/></r>", 2, false },                             // an attribute without '='
        { "hello", 0, false },
        { "", 0, false },
        { "<?xml version=\"1.0\"", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto scan = vell::scanXml (c.text, 16);
        ASSERT_FALSE (scan.refused);
        EXPECT_EQ (scan.depth, c.depth);
        EXPECT_EQ (scan.whole(), c.whole);
        expectAgreement (c.text, scan);
    }
}

TEST (XmlScan, RefusesWhatWouldHurtTheParser)
{
    const struct
    {
        const char* why;
        juce::String text;
    } cases[] = {
        { "nested past the bound", juce::String::repeatedString ("<a>", 17) },
        { "deep inside an entity", "<r>&" + juce::String::repeatedString ("<a>", 17) + ";</r>" },
        { "a hex entity cut off by the end", "<r>&#x4" },
        { "a hex entity cut off in a value", "<r a=\"&#x" },
        { "a document type", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r/>" },
        { "a processing instruction before text, which the parser circles for ever", "<r><?pi?> text</r>" },
        { "an entity without end, again and again", "<r>" + juce::String::repeatedString ("&", 200000) },
        { "more names than any file of ours",
          [] {
              juce::String s ("<r");
              for (int i = 0; i <= vell::maxXmlNames; ++i)
                  s << " n" << i << "=\"\"";
              return s + "/>";
          }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        vell::XmlScan scan;
        EXPECT_LT (vell::testkit::cpuSecondsFor ([&] { scan = vell::scanXml (c.text, 16); }), vell::testkit::hostileInputBound);
        EXPECT_TRUE (scan.refused);
        EXPECT_FALSE (scan.whole());
    }

    // Exactly at the bound is fine.
    EXPECT_TRUE (vell::scanXml ("<r>" + juce::String::repeatedString ("<a>", 15) + juce::String::repeatedString ("</a>", 15) + "</r>", 16).whole());
}

TEST (XmlScan, EveryAttackIsMeasuredAsTheParserWouldNestIt)
{
    // Shallow enough for the parser to survive, so the two can be compared.
    for (const auto& attack : vell::testkit::xmlAttacks ("ROOT", 40))
    {
        SCOPED_TRACE (attack.name);
        const auto scan = vell::scanXml (attack.text, 64);
        if (juce::String (attack.name) == "processing instruction before text")
        {
            EXPECT_TRUE (scan.refused) << "the parser would never return";
            continue;
        }
        ASSERT_FALSE (scan.refused);
        EXPECT_GE (scan.depth, 40);
        expectAgreement (attack.text, scan);
    }

    // At a depth that would overflow the stack, each is refused at once.
    for (const auto& attack : vell::testkit::xmlAttacks ("ROOT", 250000))
    {
        SCOPED_TRACE (attack.name);
        vell::XmlScan scan;
        EXPECT_LT (vell::testkit::cpuSecondsFor ([&] { scan = vell::scanXml (attack.text, 16); }), vell::testkit::hostileInputBound);
        EXPECT_TRUE (scan.refused);
    }
}

TEST (XmlScan, AgreesWithTheParserOnDamagedFiles)
{
    auto seeds = seedFiles();
    for (const auto& attack : vell::testkit::xmlAttacks ("ROOT", 20))
        seeds.add (attack.text);

    vell::testkit::XmlMutator mutator (3201);
    vell::testkit::FuzzBudget budget (200000);
    juce::Random pick (77);
    int refused = 0, parsed = 0;
    juce::MemoryBlock input;
    while (budget.more())
    {
        // Damage builds up over two rounds before the next seed.
        if (budget.count() % 2 == 0)
            input = vell::testkit::bytesOf (seeds[pick.nextInt (seeds.size())]);
        input = mutator.mutate (input);

        const auto text = vell::textFromOutsideBytes (input.getData(), input.getSize());
        const auto scan = vell::scanXml (text, 64);
        if (scan.refused)
        {
            ++refused;
            continue;
        }
        parsed += scan.parses ? 1 : 0;
        expectAgreement (text, scan);
        if (HasFatalFailure())
            return;
    }

    vell::testkit::reportFuzz ("scan against parser", budget.count());
    std::printf ("[fuzz]   parsed %d, refused %d\n", parsed, refused);
    EXPECT_GT (parsed, budget.count() / 20) << "the damage leaves enough files that still parse";
}
