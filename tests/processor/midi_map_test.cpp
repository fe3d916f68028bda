// The MIDI map: learning, controller dispatch, the map file and its tree form.
#include "processor/MidiMap.h"
#include "tests/OutsideFixtures.h"

#include <gtest/gtest.h>

namespace
{
// A handful of free-standing parameters: a continuous one, a toggle, a
// two-choice parameter (also toggled) and a few more to give targets room.
struct Fixture
{
    Fixture()
    {
        owned.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.0f));
        owned.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "freeze", 1 }, "Freeze", false));
        owned.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                       juce::StringArray { "A", "B" }, 0));
        for (int i = 3; i < 12; ++i)
            owned.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                                          "P", 0.0f, 1.0f, 0.0f));
        std::vector<juce::RangedAudioParameter*> pointers;
        for (auto& p : owned)
            pointers.push_back (p.get());
        map = std::make_unique<vell::MidiMap> (pointers);
    }

    int at (int channel, int cc) const { return map->links[(size_t) vell::MidiMap::slotOf (channel, cc)].load(); }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> owned;
    std::unique_ptr<vell::MidiMap> map;
};

juce::ValueTree link (int channel, int cc, const juce::String& param, int action = -1)
{
    juce::ValueTree t ("LINK");
    t.setProperty ("channel", channel, nullptr).setProperty ("cc", cc, nullptr);
    if (param.isNotEmpty())
        t.setProperty ("param", param, nullptr);
    if (action >= 0)
        t.setProperty ("action", action, nullptr);
    return t;
}
} // namespace

TEST (MidiMap, FreshMapHasNoLinksAndAnEmptyTree)
{
    Fixture f;
    f.map->defaultFile().deleteFile();
    EXPECT_TRUE (f.map->getLinks().empty());
    EXPECT_EQ (f.map->toTree().getType().toString(), "MIDI_MAP");
    EXPECT_EQ (f.map->toTree().getNumChildren(), 0);
    EXPECT_EQ (f.map->learnTarget.load(), -1);
    EXPECT_EQ (f.map->pendingAction.load(), -1);
    EXPECT_EQ (f.map->pendingProgram.load(), -1);

    f.map->loadDefault(); // no file: nothing happens, nothing is written
    EXPECT_TRUE (f.map->getLinks().empty());
    EXPECT_FALSE (f.map->defaultFile().exists());
    EXPECT_TRUE (f.map->defaultFile().getFullPathName().endsWith ("Halvicor/VELL BRISANCA/MIDI Map.xml"));
}

TEST (MidiMap, FromTreeClampsPrefersActionsAndLetsTheLaterLinkWin)
{
    Fixture f;
    juce::ValueTree tree ("MIDI_MAP");
    tree.appendChild (link (0, 200, "level"), nullptr);      // clamped to channel 1, cc 127
    tree.appendChild (link (3, 5, "freeze", 2), nullptr);    // action wins over param
    tree.appendChild (link (4, 9, "nope"), nullptr);         // unknown id: skipped
    tree.appendChild (link (5, 1, "level"), nullptr);
    tree.appendChild (link (5, 1, "mode"), nullptr);         // same slot: the later wins
    tree.appendChild (link (6, 2, "", -99990), nullptr);     // negative action: skipped, not a parameter
    tree.appendChild (link (7, 3, "", 42), nullptr);         // unknown action: kept as read
    f.map->fromTree (tree, false);

    EXPECT_EQ (f.at (1, 127), 0 + 1);
    EXPECT_EQ (f.at (3, 5), 100002 + 1);
    EXPECT_EQ (f.at (4, 9), 0);
    EXPECT_EQ (f.at (5, 1), 2 + 1);
    EXPECT_EQ (f.at (6, 2), 0);
    EXPECT_EQ (f.at (7, 3), 100042 + 1);
    EXPECT_EQ (f.map->getLinks().size(), 4u);
    EXPECT_FALSE (f.map->defaultFile().exists()); // no save asked for

    // A tree of another type changes nothing.
    f.map->fromTree (juce::ValueTree ("SOMETHING"), true);
    EXPECT_EQ (f.map->getLinks().size(), 4u);
    EXPECT_FALSE (f.map->defaultFile().exists());
}

TEST (MidiMap, NumbersTooLargeForAnIntClampInsteadOfWrapping)
{
    struct Case
    {
        const char* channel;
        const char* cc;
        int expectedChannel;
        int expectedCc;
    };
    const Case cases[] = {
        { "4294967298", "5", 16, 5 },             // 2^32 + 2: wrapped to 2 in 32 bits
        { "3", "4294967297", 3, 127 },             // 2^32 + 1: wrapped to 1
        { "18446744073709551618", "0", 16, 0 },   // 2^64 + 2: wrapped to 2 in 64 bits
        { "-4294967295", "-18446744073709551615", 1, 0 },
        { "99999999999999999999999999", "7", 16, 7 },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        juce::ValueTree tree ("MIDI_MAP");
        juce::ValueTree l ("LINK");
        l.setProperty ("channel", c.channel, nullptr).setProperty ("cc", c.cc, nullptr).setProperty ("param", "level", nullptr);
        tree.appendChild (l, nullptr);
        f.map->fromTree (juce::ValueTree::fromXml (*tree.createXml()), false); // as read from a file: text

        const auto links = f.map->getLinks();
        ASSERT_EQ (links.size(), 1u) << c.channel << " " << c.cc;
        EXPECT_EQ (links[0].channel, c.expectedChannel) << c.channel;
        EXPECT_EQ (links[0].cc, c.expectedCc) << c.cc;
    }

    // An action number that would wrap into a small action is dropped, and a
    // huge double from a binary state tree clamps too.
    Fixture f;
    juce::ValueTree tree ("MIDI_MAP");
    tree.appendChild (juce::ValueTree ("LINK").setProperty ("action", "18446744073709551617", nullptr), nullptr);
    tree.appendChild (juce::ValueTree ("LINK").setProperty ("channel", 1.0e300, nullptr).setProperty ("cc", -1.0e300, nullptr)
                          .setProperty ("param", "level", nullptr), nullptr);
    f.map->fromTree (tree, false);
    const auto links = f.map->getLinks();
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].channel, 16);
    EXPECT_EQ (links[0].cc, 0);
    EXPECT_EQ (links[0].target, 0);
}

TEST (MidiMap, TreeIsWrittenInSlotOrder)
{
    Fixture f;
    juce::ValueTree tree ("MIDI_MAP");
    tree.appendChild (link (2, 1, "freeze"), nullptr);
    tree.appendChild (link (1, 64, "", 5), nullptr);
    tree.appendChild (link (1, 3, "level"), nullptr);
    f.map->fromTree (tree, false);

    const auto out = f.map->toTree();
    ASSERT_EQ (out.getNumChildren(), 3);
    EXPECT_EQ (out.getChild (0).toXmlString(), link (1, 3, "level").toXmlString());
    EXPECT_EQ (out.getChild (1).toXmlString(), link (1, 64, "", 5).toXmlString());
    EXPECT_EQ (out.getChild (2).toXmlString(), link (2, 1, "freeze").toXmlString());
}

TEST (MidiMap, LearnTakesTheControllerAndMovesTheTarget)
{
    Fixture f;
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 7)].store (5 + 1);
    f.map->links[(size_t) vell::MidiMap::slotOf (2, 10)].store (9 + 1);

    f.owned[5]->setValueNotifyingHost (0.25f);
    f.map->learnTarget.store (5);
    f.map->handleControlChange (2, 10, 0);

    EXPECT_EQ (f.at (1, 7), 0);        // the target's old controller is gone
    EXPECT_EQ (f.at (2, 10), 5 + 1);   // target 9 lost its controller
    EXPECT_EQ (f.map->getLinks().size(), 1u);
    EXPECT_EQ (f.map->learnTarget.load(), -1);
    EXPECT_EQ (f.map->lastLearned.load(), vell::MidiMap::slotOf (2, 10) + 1);
    EXPECT_FLOAT_EQ (f.owned[5]->getValue(), 0.25f); // the learning value is not applied
}

TEST (MidiMap, ControllersMoveParametersTogglesAndActions)
{
    Fixture f;
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 1)].store (0 + 1); // continuous
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 2)].store (1 + 1); // bool
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 3)].store (2 + 1); // two choices
    f.map->links[(size_t) vell::MidiMap::slotOf (16, 4)].store (100003 + 1);

    // The audio thread only leaves the move; the parameter (and the host) hear of it when it is published.
    f.map->handleControlChange (1, 1, 127);
    EXPECT_EQ (f.owned[0]->getValue(), 0.0f);
    std::vector<float> plain (f.owned.size(), -5.0f);
    f.map->overlayMoves (plain.data());
    EXPECT_EQ (plain[0], 1.0f);
    EXPECT_EQ (plain[1], -5.0f); // parameters no controller moved stay as they were
    f.map->publishMoves();
    EXPECT_EQ (f.owned[0]->getValue(), 1.0f);
    plain.assign (f.owned.size(), -5.0f);
    f.map->overlayMoves (plain.data());
    EXPECT_EQ (plain[0], -5.0f); // published moves are forgotten
    f.map->handleControlChange (1, 1, 0);
    f.map->publishMoves();
    EXPECT_EQ (f.owned[0]->getValue(), 0.0f);

    // Values 0, 100, 120, 10, 90 flip a toggle twice: at 100 and at 90.
    for (int cc : { 2, 3 })
    {
        std::vector<float> seen;
        for (int v : { 0, 100, 120, 10, 90 })
        {
            f.map->handleControlChange (1, cc, v);
            f.map->publishMoves();
            seen.push_back (f.owned[(size_t) cc - 1]->getValue());
        }
        EXPECT_EQ (seen, (std::vector<float> { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f })) << "cc " << cc;
    }

    // Two rises before the timer publishes flip the toggle twice, not once.
    for (int v : { 0, 100, 0, 100 })
        f.map->handleControlChange (1, 2, v);
    f.map->publishMoves();
    EXPECT_EQ (f.owned[1]->getValue(), 0.0f);

    // An action fires once per rise through 64, never on repeated high values.
    int fired = 0;
    for (int v : { 64, 100, 127, 63, 64, 0, 20, 90 })
    {
        f.map->handleControlChange (16, 4, v);
        if (f.map->pendingAction.exchange (-1) == 3)
            ++fired;
    }
    EXPECT_EQ (fired, 3);

    // A controller without a link only remembers its value.
    f.map->handleControlChange (9, 9, 99);
    EXPECT_EQ (f.map->lastValues[(size_t) vell::MidiMap::slotOf (9, 9)], 99);
}

TEST (MidiMap, ForgetDropsLinksAndSaves)
{
    Fixture f;
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 1)].store (0 + 1);
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 2)].store (1 + 1);
    f.map->forget (0);
    EXPECT_EQ (f.at (1, 1), 0);
    EXPECT_EQ (f.at (1, 2), 2);
    ASSERT_TRUE (f.map->defaultFile().existsAsFile());

    f.map->forgetAll();
    EXPECT_TRUE (f.map->getLinks().empty());
    Fixture reread;
    reread.map->loadDefault();
    EXPECT_TRUE (reread.map->getLinks().empty());
}

TEST (MidiMap, SavedFileReadsBackInANewMap)
{
    Fixture f;
    f.map->links[(size_t) vell::MidiMap::slotOf (3, 20)].store (1 + 1);
    f.map->links[(size_t) vell::MidiMap::slotOf (1, 0)].store (100000 + 1);
    f.map->saveDefault();

    const auto text = f.map->defaultFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));

    Fixture g;
    g.map->loadDefault();
    EXPECT_EQ (g.at (3, 20), 2);
    EXPECT_EQ (g.at (1, 0), 100001);
    EXPECT_EQ (g.map->getLinks().size(), 2u);
}

TEST (MidiMap, FilesThatGiveNoMapAreMovedAsideAndLeaveTheMapEmpty)
{
    const juce::String valid = "<?xml version=\"1.0\"?>\n<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"level\"/></MIDI_MAP>";
    const juce::String cases[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE m [<!ENTITY e SYSTEM \"secret.txt\">]>\n"
        "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"level\"/></MIDI_MAP>",
        "<MIDI_MAP><LINK channel=",                                    // does not parse
        "<OTHER><LINK channel=\"1\" cc=\"1\" param=\"level\"/></OTHER>", // not a map
        "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"unknown\"/></MIDI_MAP>", // no link this map can take
        valid + juce::String::repeatedString (" ", 1 << 20),             // over the size cap
        "<MIDI_MAP>" + juce::String::repeatedString ("<a>", 9) + juce::String::repeatedString ("</a>", 9)
            + "</MIDI_MAP>", // nested deeper than any map
    };

    Fixture f;
    const auto file = f.map->defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.getSiblingFile ("MIDI Map.xml.bad").replaceWithText ("an older bad map"));

    int generation = 1;
    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 40));
        ASSERT_TRUE (file.replaceWithText (text));
        const auto written = file.loadFileAsString();
        f.map->loadDefault();
        EXPECT_TRUE (f.map->getLinks().empty());
        EXPECT_FALSE (file.exists());

        // Every one lands in a generation of its own; the older ones stay.
        ++generation;
        EXPECT_TRUE (file.getSiblingFile ("MIDI Map.xml.bad " + juce::String (generation)).loadFileAsString() == written);
        EXPECT_EQ (file.getSiblingFile ("MIDI Map.xml.bad").loadFileAsString(), "an older bad map");
    }

    // A NUL inside the root's tag hides the rest of the file from the parser.
    const char withNul[] = "<MIDI_MAP\0><LINK channel=\"1\" cc=\"1\" param=\"level\"/></MIDI_MAP>";
    ASSERT_TRUE (file.replaceWithData (withNul, sizeof (withNul) - 1));
    f.map->loadDefault();
    EXPECT_TRUE (f.map->getLinks().empty());
    EXPECT_TRUE (vell::testkit::keptBeside (file, "bad", { withNul, sizeof (withNul) - 1 }));

    // The same map without the DOCTYPE is read and stays.
    file.replaceWithText (valid);
    f.map->loadDefault();
    EXPECT_EQ (f.at (1, 1), 1);
    EXPECT_TRUE (file.existsAsFile());
}

TEST (MidiMap, HostileMapsNeitherCrashNorHoldTheLoadAndSurviveTheNextSave)
{
    Fixture f;
    vell::testkit::FileReader reader { f.map->defaultFile(), "MIDI_MAP", {}, [&]
                                       {
                                           Fixture fresh;
                                           fresh.map->loadDefault();
                                           return (int) fresh.map->getLinks().size();
                                       },
                                       [&]
                                       {
                                           f.map->links[(size_t) vell::MidiMap::slotOf (16, 127)].store (1);
                                           f.map->saveDefault();
                                       } };
    vell::testkit::expectAttacksHandled (reader, 100000);
    vell::testkit::expectFifoHandled (reader);
}

TEST (MidiMap, DamagedMapsLoseNothing)
{
    Fixture f;
    for (int i = 0; i < 12; ++i)
        f.map->links[(size_t) vell::MidiMap::slotOf (1 + i, 10 + i)].store (i + 1);
    f.map->links[(size_t) vell::MidiMap::slotOf (2, 3)].store (vell::MidiMap::actionBase + 3);
    f.map->saveDefault();

    vell::testkit::FileReader reader { f.map->defaultFile(), "MIDI_MAP", {}, [&]
                                       {
                                           Fixture fresh;
                                           fresh.map->loadDefault();
                                           return (int) fresh.map->getLinks().size();
                                       },
                                       [&]
                                       {
                                           Fixture next;
                                           next.map->loadDefault();
                                           next.map->links[(size_t) vell::MidiMap::slotOf (16, 127)].store (1);
                                           next.map->saveDefault();
                                       } };
    ASSERT_TRUE (reader.file.loadFileAsData (reader.seed));
    vell::testkit::fuzzReader (reader, "MIDI map", 902, 600);
}

TEST (MidiMap, MapsWithAByteOrderMarkOrACutOffCharacterAreReadSafely)
{
    const juce::String map = "<?xml version=\"1.0\"?>\n<MIDI_MAP><LINK channel=\"2\" cc=\"7\" param=\"level\"/></MIDI_MAP>";

    {
        // Text editors often save a UTF-8 byte-order mark: still the user's map.
        Fixture f;
        const auto file = f.map->defaultFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        juce::MemoryOutputStream bytes;
        bytes.writeByte ((char) 0xEF);
        bytes.writeByte ((char) 0xBB);
        bytes.writeByte ((char) 0xBF);
        bytes << map;
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

        f.map->loadDefault();
        EXPECT_EQ (f.at (2, 7), 1);
        EXPECT_TRUE (file.existsAsFile());
    }
    {
        // A file ending inside a multi-byte character is simply not a map.
        Fixture f;
        const auto file = f.map->defaultFile();
        juce::MemoryOutputStream bytes;
        bytes << "<MIDI_MAP/>";
        bytes.writeByte ((char) 0xF0);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
        f.map->loadDefault();
        EXPECT_TRUE (f.map->getLinks().empty());
    }
}
