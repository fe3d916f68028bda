// User presets: what a preset changes (its parameters and the WALL sound, as
// one undo step) and what it never touches; files that are not presets of
// this instrument change nothing.

#include "processor/OutsideFiles.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/OutsideFixtures.h"
#include "tests/SmallDisk.h"
#include "tests/StateFixtures.h"
#include "tests/XmlCostShapes.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;
using vell::testkit::ClockedProcessor;
using vell::testkit::writeToneFile;

namespace
{
juce::File writePreset (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

juce::String param (int index, const juce::String& value)
{
    return "<PARAM id=\"" + specs()[(size_t) index].id + "\" value=\"" + value + "\"/>";
}
} // namespace

TEST (UserPresets, APartialPresetChangesOnlyItsValuesAndSoundAsOneUndoStep)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-partial");
    ClockedProcessor p;
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Wall.wav")), false));
    const auto wall = p.root;
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 20)].store (4);
    p.shoreFolder = folder.getFullPathName();
    p.shoreTypes = 3;
    p.lastTake = loadRoot (writeToneFile (folder.getChildFile ("Take.wav"), 330.0));
    p.morphSlots[3] = loadRoot (writeToneFile (folder.getChildFile ("D.wav"), 440.0));
    p.morphPoint = { 0.1f, 0.2f };
    p.hasBeforeRandom = p.showingOriginal = true;
    const auto before = liveValues (p);
    const auto take = p.lastTake;
    const auto slotD = p.morphSlots[3];

    // The preset names a new sound and carries a MIDI map, a take, a shore
    // and an AMALGAMA of its own: only its values and its sound count.
    const auto sound = writeToneFile (folder.getChildFile ("Preset Sound.wav"), 550.0);
    const auto other = writeToneFile (folder.getChildFile ("Other.wav"), 660.0).getFullPathName();
    const auto& rows = specs();
    const float changed0 = rows[0].min + 0.5f * (rows[0].max - rows[0].min);
    const auto file = writePreset (folder.getChildFile ("Warm Pad.xml"),
        "<VELL_BRISANCA presetName=\"whatever\" root=\"" + sound.getFullPathName() + "\" shore=\"/\" shoreTypes=\"9\">"
        + param (0, juce::String (changed0)) + param (1, "nan") + "<PARAM id=\"" + rows[2].id + "\"/>"
        + "<MIDI_MAP><LINK channel=\"5\" cc=\"5\" param=\"" + rows[0].id + "\"/></MIDI_MAP>"
        + "<TAKE file=\"" + other + "\" from=\"2\"/>"
        + "<MORPH x=\"0.5\"><SLOT index=\"3\" file=\"" + other + "\"/></MORPH>"
        + "<MIDI_SETTINGS channel=\"9\"/></VELL_BRISANCA>");

    p.midiChannel = 2;
    ASSERT_TRUE (p.loadUserPreset (file));

    auto expected = before;
    expected[0] = changed0;
    const auto after = liveValues (p);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR (after[i], expected[i], 1.0e-5f * std::max (1.0f, std::abs (expected[i]))) << rows[i].id;
    ASSERT_NE (p.root, wall);
    EXPECT_EQ (p.root->file, sound);
    EXPECT_EQ (p.presetName, "Warm Pad");
    EXPECT_FALSE (p.hasBeforeRandom || p.showingOriginal);

    EXPECT_EQ (p.midiMap->getLinks().size(), 1u);
    EXPECT_EQ (p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 20)].load(), 4);
    EXPECT_EQ (p.midiChannel.load(), 2);
    EXPECT_EQ (p.shoreFolder, folder.getFullPathName());
    EXPECT_EQ (p.shoreTypes, 3);
    EXPECT_EQ (p.lastTake, take);
    EXPECT_EQ (p.morphSlots[3], slotD);

    // One UNDO brings back the values and the sound together.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Preset Warm Pad");
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.root, wall);
    EXPECT_NEAR (p.rawValues[0]->load(), before[0], 1.0e-6f);

    // A preset naming the sound already in the wall still places it anew.
    p.loadUserPreset (writePreset (folder.getChildFile ("Same.xml"),
                                   "<VELL_BRISANCA root=\"" + wall->file.getFullPathName() + "\"/>"));
    EXPECT_NE (p.root, wall);
    EXPECT_EQ (p.root->file, wall->file);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Preset Same");
}

TEST (UserPresets, ASavedPresetOpensToTheSameValues)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-saved");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Wall.wav")), false));
    const auto saved = liveValues (p);

    const auto chosen = folder.getChildFile ("deep/My Sound.preset");
    ASSERT_TRUE (p.saveUserPreset (chosen));
    const auto file = folder.getChildFile ("deep/My Sound.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (p.presetName, "My Sound");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("presetName=\"My Sound\""));
    EXPECT_FALSE (text.contains ("MIDI_SETTINGS"));

    ClockedProcessor q;
    ASSERT_TRUE (q.loadUserPreset (file));
    const auto opened = liveValues (q);
    for (size_t i = 0; i < opened.size(); ++i)
        EXPECT_NEAR (opened[i], saved[i], 1.0e-5f * std::max (1.0f, std::abs (saved[i]))) << specs()[i].id;
    ASSERT_NE (q.root, nullptr);
    EXPECT_EQ (q.root->file, p.root->file);
    EXPECT_EQ (q.presetName, "My Sound");

    // A folder that cannot be made: nothing is written.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    EXPECT_FALSE (p.saveUserPreset (blocker.getChildFile ("x.xml")));

    EXPECT_EQ (VellBrisancaProcessor::getUserPresetFolder(),
               juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Halvicor/VELL BRISANCA/Presets"));

    // A disk that fills up: the save fails and the preset saved before keeps its bytes.
    vell::testkit::SmallDisk disk ("presets-full", 64);
    if (! disk.mounted)
        GTEST_SKIP() << disk.why;
    const auto onDisk = disk.folder.getChildFile ("Mine.xml");
    ASSERT_TRUE (p.saveUserPreset (onDisk));
    juce::MemoryBlock before, after;
    ASSERT_TRUE (onDisk.loadFileAsData (before));
    {
        juce::FileOutputStream filler (disk.folder.getChildFile ("filler"));
        const std::vector<char> block (4096, 'x');
        while (filler.write (block.data(), block.size()) && filler.getStatus().wasOk())
            filler.flush();
    }
    EXPECT_FALSE (p.saveUserPreset (onDisk));
    ASSERT_TRUE (onDisk.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_FALSE (p.saveUserPreset (disk.folder.getChildFile ("New.xml")));
    EXPECT_FALSE (disk.folder.getChildFile ("New.xml").exists());
}

TEST (UserPresets, ANameAsLongAsTheSystemTakesSavesAndOpens)
{
    // A file's name holds at most 255 bytes, ".xml" among them. The letters
    // come after a few of ASCII, so that a name cut short anywhere would end
    // inside a letter of more than one byte.
    const auto folder = vell::testkit::fixtureFolder ("presets-long-names");
    const auto nameOf = [] (juce::juce_wchar letter, int fileBytes)
    {
        const auto one = juce::String::charToString (letter);
        const int letterBytes = (int) one.getNumBytesAsUTF8();
        const int letters = (fileBytes - 4 - 3) / letterBytes;
        return juce::String::repeatedString ("x", fileBytes - 4 - letters * letterBytes) + juce::String::repeatedString (one, letters);
    };
    const struct
    {
        juce::juce_wchar letter;
        int fileBytes;
        bool saved;
    } cases[] = {
        { 'a', 200, true }, { 'a', 240, true }, { 'a', 241, true }, { 'a', 255, true }, { 'a', 256, false },
        { 0xe9, 241, true }, { 0xe9, 254, true }, { 0xe9, 255, true },
        { 0x3042, 241, true }, { 0x3042, 253, true }, { 0x3042, 255, true },
        { 0x1f600, 244, true }, { 0x1f600, 254, true }, { 0x1f600, 255, true }, { 0x1f600, 256, false },
    };

    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    const auto saved = liveValues (p);
    for (const auto& c : cases)
    {
        const auto name = nameOf (c.letter, c.fileBytes);
        SCOPED_TRACE (juce::String (c.fileBytes) + " bytes: " + name);
        const auto file = folder.getChildFile (name + ".xml");
        ASSERT_EQ ((int) file.getFileName().getNumBytesAsUTF8(), c.fileBytes);

        EXPECT_EQ (p.saveUserPreset (file), c.saved);
        if (! c.saved)
            continue;
        ClockedProcessor q;
        ASSERT_TRUE (q.loadUserPreset (file));
        EXPECT_EQ (q.presetName, name);
        const auto opened = liveValues (q);
        for (size_t i = 0; i < opened.size(); ++i)
            ASSERT_NEAR (opened[i], saved[i], 1.0e-5f * std::max (1.0f, std::abs (saved[i]))) << specs()[i].id;
    }

    // Each saved name is there once, and nothing else: no temporary stays.
    juce::StringArray names;
    vell::listFolder (folder, [&] (const vell::FolderEntry& e) { names.add (e.file.getFileName()); return true; });
    juce::StringArray expected;
    for (const auto& c : cases)
        if (c.saved)
            expected.addIfNotAlreadyThere (nameOf (c.letter, c.fileBytes) + ".xml");
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names, expected);
}

TEST (UserPresets, FilesThatAreNotPresetsOfThisInstrumentChangeNothing)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-refused");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    p.presetName = "KEPT";
    p.undoManager.beginNewTransaction ("edit");
    p.undoManager.perform (new VellBrisancaProcessor::RootAction (p, nullptr, nullptr));
    const auto before = liveValues (p);
    const auto id0 = specs()[0].id;

    const juce::String big = "<VELL_BRISANCA>" + juce::String::repeatedString ("<PARAM id=\"x\" value=\"1\"/>", 200000)
                             + "</VELL_BRISANCA>";
    const std::pair<const char*, juce::String> cases[] = {
        { "not XML", "this is not xml" },
        { "another type", "<OTHER_SYNTH><PARAM id=\"" + id0 + "\" value=\"0\"/></OTHER_SYNTH>" },
        { "doctype", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"Secret.xml\">]><VELL_BRISANCA>&e;</VELL_BRISANCA>" },
        { "too big", big },
    };
    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (p.loadUserPreset (writePreset (folder.getChildFile (juce::String (what) + ".xml"), text)));
        const auto after = liveValues (p);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ (after[i], before[i]) << specs()[i].id;
        EXPECT_EQ (p.presetName, "KEPT");
        EXPECT_EQ (p.undoManager.getUndoDescription(), "edit");
    }
    EXPECT_FALSE (p.loadUserPreset (folder.getChildFile ("absent.xml")));
}

TEST (UserPresets, HostileOrDamagedPresetsNeitherCrashNorHoldTheLoadNorChangeAnything)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-hostile");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    ASSERT_TRUE (p.saveUserPreset (folder.getChildFile ("Seed.xml")));

    // A preset that is refused leaves every value and the name as they were;
    // one that loads is a whole preset of this instrument.
    vell::testkit::FileReader reader { folder.getChildFile ("Shared.xml"), "VELL_BRISANCA", {}, [&]
                                       {
                                           p.presetName = "KEPT";
                                           const auto before = liveValues (p);
                                           if (p.loadUserPreset (reader.file))
                                               return 1;
                                           EXPECT_EQ (liveValues (p), before);
                                           EXPECT_EQ (p.presetName, "KEPT");
                                           return 0;
                                       },
                                       {} };
    vell::testkit::expectAttacksHandled (reader, 100000);
    vell::testkit::expectFifoHandled (reader);

    ASSERT_TRUE (folder.getChildFile ("Seed.xml").loadFileAsData (reader.seed));
    vell::testkit::fuzzReader (reader, "user presets", 913, 1000);
}

TEST (UserPresets, AMissingSoundIsReportedAndTheValuesStillLoad)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-missing");
    ClockedProcessor p;
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Wall.wav")), false));
    const auto wall = p.root;
    juce::StringArray status;
    p.onStatus = [&status] (const juce::String& text) { status.add (text); };

    const auto& row = specs()[0];
    const float value = row.min + 0.25f * (row.max - row.min);
    for (const auto& path : juce::StringArray { "/nowhere/Lost.wav", "Wall.wav" })
    {
        SCOPED_TRACE (path);
        status.clear();
        const vell::testkit::WorkingFolder here (folder); // a relative path never reaches the file beside it
        ASSERT_TRUE (p.loadUserPreset (writePreset (folder.getChildFile ("Lost.xml"),
                                                    "<VELL_BRISANCA root=\"" + path + "\">" + param (0, juce::String (value))
                                                        + "</VELL_BRISANCA>")));
        EXPECT_EQ (p.root, wall);
        EXPECT_TRUE (p.missingRoot.isEmpty());
        EXPECT_NEAR (p.rawValues[0]->load(), value, 1.0e-5f * std::max (1.0f, std::abs (value)));
        EXPECT_EQ (status, juce::StringArray ("ROOT NOT FOUND  |  " + path));
    }
}

TEST (UserPresets, APresetWithTheMarksOfALongShoreTakeLoadsBack)
{
    const auto folder = vell::testkit::fixtureFolder ("presets-marks");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    const auto saved = liveValues (p);
    p.lastTake = loadRoot (writeToneFile (folder.getChildFile ("SHORE take.wav")));
    ASSERT_NE (p.lastTake, nullptr);
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;

    // Stones in folders named with letters the framework would spell as
    // references ("&#1076;"), or with ampersands, which any writer spells so.
    struct Case
    {
        const char* what;
        juce::juce_wchar first;
        int letters, marks;
        bool marksKept;
    };
    const Case cases[] = {
        { "a minute of marks", 0x3042, 100, 1333, true },
        { "every mark a state's take is read with", 0x3042, 100, 4096, true },
        { "Cyrillic", 0x0430, 300, 600, true },
        { "Greek", 0x03b1, 400, 300, true },
        { "Japanese", 0x3042, 300, 1333, true },
        { "ampersands, too costly to read", '&', 3000, 100, false },
        { "Japanese, past the size a preset is read to", 0x3042, 400, 4096, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = vell::testkit::lettersFrom (c.first, c.letters, c.first == '&' ? 1 : 24);
        p.takeMarks.clear();
        for (int i = 0; i < c.marks; ++i)
            p.takeMarks.push_back ({ i * 2160, i % 40, "/home/user/Music/" + name + "/stone " + juce::String (i % 40) + ".wav" });
        const auto file = folder.getChildFile (juce::String (c.what) + " " + juce::String (c.letters) + ".xml");
        ASSERT_TRUE (p.saveUserPreset (file));

        ClockedProcessor q;
        ASSERT_TRUE (q.loadUserPreset (file));
        const auto opened = liveValues (q);
        for (size_t i = 0; i < opened.size(); ++i)
            ASSERT_NEAR (opened[i], saved[i], 1.0e-5f * std::max (1.0f, std::abs (saved[i]))) << specs()[i].id;
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        const auto* take = xml->getChildByName ("TAKE");
        ASSERT_NE (take, nullptr);
        EXPECT_EQ (take->getNumChildElements(), c.marksKept ? c.marks : 0);
    }

    // A path that alone is too costly to read: OPEN would refuse the preset,
    // so the save says it couldn't, and nothing is written.
    p.takeMarks.clear();
    p.missingRoot = "/home/user/" + vell::testkit::lettersFrom ('&', vell::testkit::costlyAmpersands, 1) + ".wav";
    const auto costly = folder.getChildFile ("Costly.xml");
    EXPECT_FALSE (p.saveUserPreset (costly));
    EXPECT_FALSE (costly.exists());
}
