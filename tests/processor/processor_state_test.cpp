// The saved state: everything the user made survives a save and a restore,
// and bad host data never changes anything nor crashes.

#include "processor/VellBrisancaProcessor.h"
#include "processor/FactoryPresets.h"
#include "processor/HostStateDecoding.h"
#include "processor/SafeXml.h"
#include "processor/StateTree.h"
#include "processor/XmlScan.h"
#include "tests/ClockedProcessor.h"
#include "tests/OutsideFixtures.h"
#include "tests/StateFixtures.h"
#include "tests/XmlCostShapes.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;
using vell::testkit::ClockedProcessor;
using vell::testkit::hostBytes;
using vell::testkit::writeToneFile;
using vell::testkit::treeOf;

namespace
{
// Uses the call a host makes, so the block comes with its framing: eight header bytes, the text,
// and one closing byte. Tests that need the bare text therefore skip 8 bytes and take 9 off the
// size.
juce::MemoryBlock saveState (VellBrisancaProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restoreState (VellBrisancaProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// The tolerance grows with the value in a: 1000 may differ by 0.01, while below 1 the slack stays
// at 0.00001. EXPECT rather than ASSERT, so one run lists each parameter that differs.
void expectSameValues (const std::array<float, numParams>& a, const std::array<float, numParams>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i], b[i], 1.0e-5 * std::max (1.0f, std::abs (a[i]))) << specs()[i].id;
}

// Two null sounds give equal texts, so a comparison through this also passes when both sides are
// empty. Where a sound must be there, check the pointer as well.
juce::String fileOf (const VellBrisancaProcessor::RootPtr& sound)
{
    return sound != nullptr ? sound->file.getFullPathName() : juce::String();
}

// Looks at direct children and not below them: the SLOTs of a MORPH are counted by passing the
// MORPH itself.
int countChildren (const juce::ValueTree& tree, const juce::Identifier& type)
{
    int n = 0;
    for (const auto& child : tree)
        n += child.hasType (type) ? 1 : 0;
    return n;
}

// Host state bytes around any text, even one the framework could not parse,
// with a length that matches it.
juce::MemoryBlock hostBytesOf (const juce::MemoryBlock& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length is stored little-endian whatever the machine: a text of 300 bytes gives 2C 01 00
    // 00.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getSize());
    block.append (&length, 4);
    block.append (text.getData(), text.getSize());
    // One byte after the text that the declared length leaves out, which is why a block is 9 bytes
    // longer than its text.
    block.append ("", 1);
    return block;
}

// A processor whose state a refused restore must leave exactly as it was:
// values, name, MIDI settings, the RANDOM flags and the undo history.
struct WatchedProcessor
{
    WatchedProcessor()
    {
        // The reference is read back from the processor instead of taken from the array that was
        // set, so whatever setting does to a value is already in it.
        p.setValues (vell::testkit::nonDefaultValues(), false);
        values = liveValues (p);
        arm();
    }

    // May be called again at any time: a state that was taken changes these members, so a loop
    // that mixes taken and refused states calls this before each restore. The MIDI values differ
    // from the 0, 1 and true that a state without MIDI settings would leave behind.
    void arm()
    {
        p.setValues (values, false);
        p.midiChannel = 3;
        p.midiOutChannel = 4;
        p.programChange = false;
        p.presetName = "UNTOUCHED";
        // A restore that is taken clears both flags, so they also tell afterwards whether the
        // state was taken.
        p.hasBeforeRandom = p.showingOriginal = true;
        p.undoManager.beginNewTransaction ("edit");
        // The action swaps no sound for no sound. It is here to put one step in the history, which
        // a taken restore would wipe.
        p.undoManager.perform (new VellBrisancaProcessor::RootAction (p, nullptr, nullptr));
    }

    void expectUnchanged (const juce::String& what)
    {
        SCOPED_TRACE (what);
        expectSameValues (values, liveValues (p));
        EXPECT_EQ (p.midiChannel.load(), 3);
        EXPECT_EQ (p.midiOutChannel.load(), 4);
        EXPECT_FALSE (p.programChange.load());
        EXPECT_EQ (p.presetName, "UNTOUCHED");
        // Both flags must still be set; one alone fails.
        EXPECT_TRUE (p.hasBeforeRandom && p.showingOriginal);
        EXPECT_TRUE (p.undoManager.canUndo());
    }

    ClockedProcessor p;
    std::array<float, numParams> values {};
};

// A state tree of this instrument with the given root and children, as the host would hand it back.
juce::String stateXml (const juce::String& root, const juce::String& children = {})
{
    // The root and the children go in as they are, with no escaping, so a path holding an
    // ampersand, a quote or an angle bracket would break the text.
    return "<VELL_BRISANCA presetName=\"HAND MADE\" root=\"" + root + "\">" + children + "</VELL_BRISANCA>";
}
} // namespace

// The state goes through a chain of processors: the first is saved into the second, and the second
// is saved into a third. The first step shows that nothing is lost, the later ones that repeated
// saving neither drifts nor piles up children.
TEST (ProcessorState, RoundTripKeepsEveryValueTheSoundTheLinksAndTheMidiSettings)
{
    const auto folder = vell::testkit::fixtureFolder ("state-round-trip");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Wall.wav")), true));
    // A slot holds the parameter's index plus one, so parameter 5 is stored as 6.
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (2, 10)].store (5 + 1);
    // Actions lie above the parameters from actionBase on and get the same plus one. Channel 16
    // with controller 127 is the far corner of the MIDI range, where an index that is off by one
    // would show.
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (16, 127)].store (vell::MidiMap::actionBase + 2 + 1);
    p.midiChannel = 7;
    p.programChange = false;
    p.midiThru = true;
    p.midiOutChannel = 12;
    p.presetName = "MY SOUND";
    p.shoreTypes = 5;

    const auto first = saveState (p);
    const auto tree = treeOf (first);
    // A literal, so it has to follow when the version written into the state changes.
    EXPECT_EQ (tree.getProperty ("version").toString(), "1.0.6");
    EXPECT_EQ (countChildren (tree, "MIDI_SETTINGS"), 1);

    ClockedProcessor restored;
    // The receiving processor gets flags and an undo step to lose. Without them the checks below
    // could pass on a processor that never had any.
    restored.hasBeforeRandom = restored.showingOriginal = true;
    restored.undoManager.beginNewTransaction ("before");
    restored.undoManager.perform (new VellBrisancaProcessor::RootAction (restored, nullptr, nullptr));
    restoreState (restored, first);

    expectSameValues (liveValues (p), liveValues (restored));
    EXPECT_EQ (fileOf (restored.root), fileOf (p.root));
    EXPECT_NE (restored.root, p.root) << "a restore loads the sound from its file again";
    EXPECT_EQ (restored.midiMap->links[(size_t) vell::MidiMap::slotOf (2, 10)].load(), 6);
    // The count covers what the single look at controller 10 can't: that the second link came
    // along and that no extra one appeared.
    EXPECT_EQ (restored.midiMap->getLinks().size(), 2u);
    EXPECT_EQ (restored.midiChannel.load(), 7);
    EXPECT_FALSE (restored.programChange.load());
    EXPECT_TRUE (restored.midiThru.load());
    EXPECT_EQ (restored.midiOutChannel.load(), 12);
    EXPECT_EQ (restored.presetName, "MY SOUND");
    EXPECT_EQ (restored.shoreTypes, 5);
    EXPECT_FALSE (restored.hasBeforeRandom || restored.showingOriginal);
    EXPECT_FALSE (restored.undoManager.canUndo()) << "a restore starts a fresh history";

    // Saving the restored processor and restoring that once more changes no byte.
    const auto second = saveState (restored);
    ClockedProcessor again;
    restoreState (again, second);
    // Compares whole blocks, so the order of children and attributes and the spelling of numbers
    // must be stable too, not just the values.
    EXPECT_EQ (saveState (again), second);

    // One child of each kind, however often a state goes round; a link learned
    // between two saves travels with the second.
    restored.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 1)].store (9 + 1);
    const auto third = treeOf (saveState (restored));
    EXPECT_EQ (countChildren (third, "MIDI_MAP"), 1);
    EXPECT_EQ (countChildren (third, "MIDI_SETTINGS"), 1);
    // This processor already holds a restored state, so the new link has to arrive on top of
    // existing ones.
    restoreState (again, saveState (restored));
    EXPECT_EQ (again.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 1)].load(), 10);
}

// Sets the members directly instead of recording or morphing, then follows them through a full
// restore, a hybrid that is also the wall, and files deleted between saving and restoring.
TEST (ProcessorState, TakeAndAmalgamaTravelWithTheState)
{
    const auto folder = vell::testkit::fixtureFolder ("state-take-morph");
    ClockedProcessor p;
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Wall.wav")), false));
    p.lastTake = loadRoot (writeToneFile (folder.getChildFile ("Take.wav"), 330.0));
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;
    // The stone files named here are never created: a mark is a sample position, a stone number
    // and a path kept as text, and it comes back without its file. The -1 checks that a negative
    // stone number survives.
    p.takeMarks = { { 100, 3, folder.getChildFile ("Stone A.wav").getFullPathName() },
                    { 2400, -1, folder.getChildFile ("Stone B.wav").getFullPathName() } };
    // Slots count from 0 for A, so 2 is C and 7 is H, the last one.
    p.morphSlots[2] = loadRoot (writeToneFile (folder.getChildFile ("C.wav"), 440.0));
    p.morphSlots[7] = loadRoot (writeToneFile (folder.getChildFile ("H.wav"), 550.0));
    p.morphRegions[2] = { 0.25f, 0.75f };
    p.morphRegions[7] = { 0.1f, 0.3f };
    p.morphPoint = { 0.3f, 0.2f };
    p.morphMode = 2;
    p.morphCurve = 4;
    p.morphAlign = 1;
    p.hybrid = loadRoot (writeToneFile (folder.getChildFile ("Hybrid.wav"), 660.0));

    const auto state = saveState (p);
    const auto tree = treeOf (state);
    EXPECT_EQ (countChildren (tree, "TAKE"), 1);
    EXPECT_EQ (countChildren (tree, "MORPH"), 1);

    ClockedProcessor restored;
    // Read before the restore because the checks ask for a rise and not for a particular number. A
    // restore that left a counter alone would look like no change to whoever compares it.
    const int takeVersion = restored.takeVersion;
    const int morphVersion = restored.morphVersion;
    restoreState (restored, state);

    EXPECT_EQ (fileOf (restored.lastTake), fileOf (p.lastTake));
    EXPECT_EQ (restored.takeFrom, (int) VellBrisancaProcessor::TakeSource::shore);
    // ASSERT, because the loop below indexes both lists and would read past the end of a shorter
    // one.
    ASSERT_EQ (restored.takeMarks.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (restored.takeMarks[i].sample, p.takeMarks[i].sample);
        EXPECT_EQ (restored.takeMarks[i].stone, p.takeMarks[i].stone);
        EXPECT_EQ (restored.takeMarks[i].file, p.takeMarks[i].file);
    }
    EXPECT_GT (restored.takeVersion, takeVersion);

    // Goes over all eight slots, so it also shows that the slots left empty come back empty.
    // Regions are compared just where there is a sound.
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (fileOf (restored.morphSlots[i]), fileOf (p.morphSlots[i])) << i;
        if (p.morphSlots[i] != nullptr)
        {
            EXPECT_EQ (restored.morphRegions[i], p.morphRegions[i]) << i;
        }
    }
    EXPECT_EQ (restored.morphPoint, p.morphPoint);
    EXPECT_EQ (restored.morphMode, 2);
    EXPECT_EQ (restored.morphCurve, 4);
    EXPECT_EQ (restored.morphAlign, 1);
    EXPECT_EQ (fileOf (restored.hybrid), fileOf (p.hybrid));
    EXPECT_GT (restored.morphVersion, morphVersion);

    // The hybrid in the wall comes back as the wall's own sound.
    p.placeRoot (p.hybrid, false);
    ClockedProcessor hybridInWall;
    restoreState (hybridInWall, saveState (p));
    // Checked first, since two null pointers would also pass the comparison that follows.
    EXPECT_NE (hybridInWall.hybrid, nullptr);
    // Compares the objects and not their paths: one loaded sound serves as both hybrid and wall.
    EXPECT_EQ (hybridInWall.hybrid, hybridInWall.root);

    // Deleted files: a take that is gone is not written, a slot whose file is
    // gone is left out, and a state naming a deleted take keeps the current one.
    folder.getChildFile ("Take.wav").deleteFile();
    folder.getChildFile ("H.wav").deleteFile();
    // The processor still holds both sounds in memory, so what leaves them out is that their files
    // are gone at the time of saving.
    const auto later = treeOf (saveState (p));
    EXPECT_FALSE (later.getChildWithName ("TAKE").isValid());
    const auto morph = later.getChildWithName ("MORPH");
    // The test never fills slot A itself; it got its sound along with the wall.
    EXPECT_EQ (countChildren (morph, "SLOT"), 2) << "A and C";
    EXPECT_FALSE (morph.getChildWithProperty ("index", 7).isValid());

    ClockedProcessor keeps;
    keeps.lastTake = loadRoot (writeToneFile (folder.getChildFile ("Kept.wav"), 770.0));
    const auto kept = keeps.lastTake;
    // This state was saved while the files existed, so it still names the deleted take and the
    // deleted sound of slot H. Slot C, whose file remains, loads as usual.
    restoreState (keeps, state);
    EXPECT_EQ (keeps.lastTake, kept);
    EXPECT_EQ (keeps.morphSlots[7], nullptr);
    EXPECT_NE (keeps.morphSlots[2], nullptr);

    // Only slots B..H call for a MORPH child: slot A and a hybrid alone do not.
    ClockedProcessor plain;
    ASSERT_TRUE (plain.loadRootFile (folder.getChildFile ("Wall.wav"), false));
    plain.hybrid = loadRoot (folder.getChildFile ("Hybrid.wav"));
    EXPECT_FALSE (treeOf (saveState (plain)).getChildWithName ("MORPH").isValid());
}

// A state too large or too costly because of its paths must lose those paths and nothing else. For
// each case the values, the name and the take must come back without a refusal, whether the marks
// do or not.
TEST (ProcessorState, AStateWithTheMarksOfALongShoreTakeIsReadBack)
{
    const auto folder = vell::testkit::fixtureFolder ("state-many-marks");
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    p.presetName = "MARKED";
    p.lastTake = loadRoot (writeToneFile (folder.getChildFile ("Take.wav")));
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;

    // Stones in folders named with letters the framework would spell as
    // references ("&#1076;"), or with ampersands, which any writer spells so.
    const struct
    {
        const char* what;
        juce::juce_wchar first;
        int letters, marks;
        // Whether the marks come back. The sizes show why: 1333 marks with 300 Cyrillic letters
        // are about 0.8 MB as UTF-8 but 2.8 MB when each letter is spelled as a seven-character
        // reference. 4096 marks with 400 Japanese letters are 4.9 MB even as UTF-8, past the 4 MB
        // limit. 100 marks with 3000 ampersands come to just 1.5 MB as "&amp;", so there it is the
        // cost and not the size that counts.
        bool kept;
    } cases[] = {
        { "Cyrillic", 0x0430, 270, 1333, true },
        { "Cyrillic", 0x0430, 300, 1333, true },
        { "Cyrillic", 0x0430, 300, 600, true },
        { "Greek", 0x03b1, 400, 300, true },
        { "Japanese", 0x3042, 300, 1333, true },
        { "ampersands, too costly to read", '&', 3000, 100, false },
        { "Japanese, past the size a state is read to", 0x3042, 400, 4096, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + ", " + juce::String (c.letters) + " letters, " + juce::String (c.marks) + " marks");
        const auto name = vell::testkit::lettersFrom (c.first, c.letters, c.first == '&' ? 1 : 24);
        // The processor is shared between the cases, so the marks are rebuilt for each one.
        p.takeMarks.clear();
        for (int i = 0; i < c.marks; ++i)
            p.takeMarks.push_back ({ i * 700, i % 40, "/home/user/Music/" + name + "/stone " + juce::String (i % 40) + ".wav" });

        const auto state = saveState (p);
        ClockedProcessor restored;
        restoreState (restored, state);
        EXPECT_TRUE (restored.refusedHostStateLine().isEmpty());
        EXPECT_EQ (restored.presetName, "MARKED");
        expectSameValues (liveValues (restored), liveValues (p));
        EXPECT_EQ (fileOf (restored.lastTake), fileOf (p.lastTake));
        // Together with the next line this rules out a part of the list: marks come back complete,
        // or the list is empty.
        EXPECT_EQ (restored.takeMarks == p.takeMarks, c.kept);
        EXPECT_EQ (restored.takeMarks.empty(), ! c.kept);
    }

    // A path that alone is too costly to read: the state goes without the
    // sounds' paths, and the rest comes back.
    p.takeMarks.clear();
    // A missing wall path is written into the state like a present one, which makes it a way to
    // put a costly path there without creating such a file.
    p.missingRoot = "/home/user/" + vell::testkit::lettersFrom ('&', vell::testkit::costlyAmpersands, 1) + ".wav";
    ClockedProcessor restored;
    restoreState (restored, saveState (p));
    EXPECT_TRUE (restored.refusedHostStateLine().isEmpty());
    EXPECT_EQ (restored.presetName, "MARKED");
    expectSameValues (liveValues (restored), liveValues (p));
    EXPECT_TRUE (restored.missingRoot.isEmpty());
}

// Hands trees straight to restoreStateTree, so the rules for the values inside a MORPH are tested
// apart from the bytes a host delivers.
TEST (ProcessorState, AmalgamaReadingClampsWhatItReads)
{
    const auto folder = vell::testkit::fixtureFolder ("state-morph-read");
    const auto wall = writeToneFile (folder.getChildFile ("Wall.wav")).getFullPathName();
    const auto sound = writeToneFile (folder.getChildFile ("Slot.wav"), 330.0).getFullPathName();

    struct Case
    {
        // The "@" stands for the path of the slot's sound, which is not known until the fixture
        // has been written.
        const char* morph;
        // The slot the sound must end up in: index 9 is pulled down to 7, -2 up to 0, and a SLOT
        // without an index goes to 1.
        int slot;
        // An end that lies before the start is raised to it, so 0.6 to 0.2 becomes 0.6 to 0.6.
        // Values that are not finite give the full range of 0 to 1.
        std::pair<float, float> region;
        // A point outside the circle of radius 0.82 is scaled back onto it: (3, 4) has length 5,
        // and 0.82 / 5 = 0.164 gives (0.492, 0.656). A missing y counts as -0.82, so x = 0.1 alone
        // has length 0.826 and shrinks slightly to (0.099265, -0.813970). If one coordinate is not
        // a number, the whole point falls back to (0, -0.82), even when the other is fine.
        juce::Point<float> point;
        // The upper limits are 3 for the mode, 4 for the curve and 2 for the alignment; anything
        // negative becomes 0, and so does a missing attribute.
        int mode, curve, align;
    };
    const Case cases[] = {
        { "<MORPH x=\"0.1\" y=\"0.2\"><SLOT index=\"9\" file=\"@\"/></MORPH>", 7, { 0.0f, 1.0f }, { 0.1f, 0.2f }, 0, 0, 0 },
        { "<MORPH x=\"0.1\"><SLOT index=\"-2\" file=\"@\"/></MORPH>", 0, { 0.0f, 1.0f }, { 0.099265f, -0.813970f }, 0, 0, 0 },
        { "<MORPH mode=\"9\" curve=\"-1\" align=\"7\"><SLOT file=\"@\" start=\"0.6\" end=\"0.2\"/></MORPH>", 1, { 0.6f, 0.6f }, { 0.0f, -0.82f }, 3, 0, 2 },
        { "<MORPH x=\"nan\" y=\"0.1\" mode=\"-4\" curve=\"8\" align=\"-1\"><SLOT index=\"3\" file=\"@\" start=\"nan\" end=\"7\"/></MORPH>", 3, { 0.0f, 1.0f }, { 0.0f, -0.82f }, 0, 4, 0 },
        { "<MORPH x=\"3\" y=\"4\"><SLOT index=\"2\" file=\"@\" start=\"-1\" end=\"inf\"/></MORPH>", 2, { 0.0f, 1.0f }, { 0.492f, 0.656f }, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so a value that a MORPH leaves out can't be carried over
        // from the case before.
        ClockedProcessor p;
        p.restoreStateTree (juce::ValueTree::fromXml (stateXml (wall, juce::String (c.morph).replace ("@", sound))));
        SCOPED_TRACE (c.morph);
        ASSERT_NE (p.morphSlots[(size_t) c.slot], nullptr);
        EXPECT_EQ (fileOf (p.morphSlots[(size_t) c.slot]), sound);
        EXPECT_EQ (p.morphRegions[(size_t) c.slot], c.region);
        EXPECT_NEAR (p.morphPoint.x, c.point.x, 1.0e-5);
        EXPECT_NEAR (p.morphPoint.y, c.point.y, 1.0e-5);
        EXPECT_EQ (p.morphMode, c.mode);
        EXPECT_EQ (p.morphCurve, c.curve);
        EXPECT_EQ (p.morphAlign, c.align);
        // When the case fills slot A itself, that sound stays and the wall's does not replace it,
        // so the rule is checked for the other slots.
        if (c.slot != 0)
        {
            EXPECT_EQ (p.morphSlots[0], p.root) << "an empty slot A takes the WALL sound";
        }
    }

    // Without a WALL path the AMALGAMA is left exactly as it was, MORPH or not.
    ClockedProcessor p;
    p.morphSlots[4] = loadRoot (juce::File (sound));
    p.morphPoint = { 0.2f, 0.1f };
    p.morphMode = 1;
    // The pointer is kept to show that the same object stays, and not merely a sound with an equal
    // path.
    const auto held = p.morphSlots[4];
    p.restoreStateTree (juce::ValueTree::fromXml (stateXml ({}, "<MORPH x=\"0.5\" mode=\"3\"><SLOT index=\"4\" file=\"" + wall + "\"/></MORPH>")));
    EXPECT_EQ (p.morphSlots[4], held);
    EXPECT_EQ (p.morphPoint, juce::Point<float> (0.2f, 0.1f));
    EXPECT_EQ (p.morphMode, 1);
    EXPECT_EQ (p.root, nullptr);
}

// Packs one state with far more children than the instrument writes and checks both the time and
// the result. Repeats follow two rules: for a PARAM the first one counts, for a SLOT the last one.
TEST (ProcessorState, RestoreWorkIsBoundedHoweverManyChildrenAStateCarries)
{
    const auto folder = vell::testkit::fixtureFolder ("state-bounded");
    const auto wall = writeToneFile (folder.getChildFile ("Wall.wav")).getFullPathName();
    const auto take = writeToneFile (folder.getChildFile ("Take.wav"), 330.0).getFullPathName();
    // A sound that takes a while to load: a load for every SLOT would take a minute.
    const auto slow = writeToneFile (folder.getChildFile ("Slow.wav"), 440.0, 3.0).getFullPathName();
    juce::String lastFile[8];
    for (int i = 0; i < 8; ++i)
        lastFile[i] = writeToneFile (folder.getChildFile ("Last " + juce::String (i) + ".wav"), 200.0 + 50.0 * i).getFullPathName();
    lastFile[5] = folder.getChildFile ("Gone.wav").getFullPathName(); // the last word on slot F names no file

    const auto& rows = specs();
    juce::MemoryOutputStream children; // grows by doubling: a plain String would copy itself at every append
    children << "<PARAM id=\"" << rows[0].id << "\" value=\"" << rows[0].min << "\"/>";
    children << "<PARAM id=\"" << rows[0].id << "\" value=\"" << rows[0].max << "\"/>"; // the first one counts
    for (int k = 0; k < 20000; ++k)
        children << "<JUNK n=\"" << k << "\"/>";
    children << "<TAKE file=\"" << take << "\" from=\"1\">";
    for (int k = 0; k < 20000; ++k)
        children << "<MARK sample=\"" << k << "\" stone=\"1\" file=\"" << wall << "\"/>";
    children << "</TAKE><MORPH x=\"0.1\" y=\"0.1\">";
    // 992 entries over 8 indices make 124 slow loads for each slot, and all of them are overridden
    // by the eight entries that follow. Their start of 0.5 would give away an early entry that got
    // through.
    for (int k = 0; k < 992; ++k)
        children << "<SLOT index=\"" << k % 8 << "\" file=\"" << slow << "\" start=\"0.5\"/>";
    // The starts run from 0.00 to 0.07, which is what the regions are compared with below.
    for (int i = 0; i < 8; ++i)
        children << "<SLOT index=\"" << i << "\" file=\"" << lastFile[i] << "\" start=\"0.0" << i << "\"/>";
    children << "</MORPH>";
    const auto bytes = hostBytes (stateXml (wall, children.toString()));
    // Guards the test itself: on a small state the time limit would prove nothing.
    ASSERT_GT (bytes.getSize(), 1000000u);

    ClockedProcessor p;
    EXPECT_LT (vell::testkit::cpuSecondsFor ([&] { restoreState (p, bytes); }), vell::testkit::hostileInputBound);

    // Only the last SLOT for each index counts, so only it is loaded.
    for (size_t i = 0; i < 8; ++i)
    {
        // Slot F stays empty. Its last entry names a missing file, and the restore does not fall
        // back on the earlier entries for F that could be loaded.
        EXPECT_EQ (fileOf (p.morphSlots[i]), i == 5 ? juce::String() : lastFile[i]) << i;
        if (i != 5)
        {
            EXPECT_FLOAT_EQ (p.morphRegions[i].first, 0.01f * (float) i) << i;
        }
    }
    EXPECT_EQ (fileOf (p.lastTake), take);
    EXPECT_EQ (p.takeMarks.size(), 4096u) << "more marks than a take can make are not read";
    // The minimum was written before the maximum, so finding the minimum shows that the second
    // PARAM was ignored.
    EXPECT_EQ (p.rawValues[0]->load(), rows[0].min);

    // The parameter store keeps the parameters and nothing else, so later
    // saves and undo steps never copy what a state dragged in.
    EXPECT_EQ (p.valueTreeState.state.getNumChildren(), numParams);
    const auto saved = treeOf (saveState (p));
    EXPECT_EQ (saved.getNumChildren(), numParams + 4) << "PARAMs, MIDI_MAP, TAKE, MORPH, MIDI_SETTINGS";
    // Eight slots less F, which has no sound to write.
    EXPECT_EQ (countChildren (saved.getChildWithName ("MORPH"), "SLOT"), 7);
}

// One processor takes all the bad input in turn without being set up again, so a change that any
// of it caused would also show in the checks after it.
TEST (ProcessorState, BadHostDataChangesNothing)
{
    WatchedProcessor w;
    auto& p = w.p;
    auto expectUnchanged = [&w] (const juce::String& what) { w.expectUnchanged (what); };

    const auto valid = saveState (p);
    // The children bear names this instrument reads. If the type of the root were not checked, the
    // channel would become 9 and the volume 0.
    const auto other = hostBytes ("<OTHER_SYNTH><MIDI_SETTINGS channel=\"9\"/><PARAM id=\"volume\" value=\"0\"/></OTHER_SYNTH>");
    auto wrongMagic = valid;
    // The first four bytes of the block are the magic number, and the next four the length of the
    // text.
    wrongMagic[0] = 0;
    auto zeroLength = valid;
    std::fill_n (static_cast<char*> (zeroLength.getData()) + 4, 4, 0);
    // The header still declares the full length, so it promises more than the block holds.
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    // A header with no text behind it.
    const juce::MemoryBlock eightBytes (valid.getData(), 8);
    // Framed by hostBytesOf so that the DOCTYPE and its entity arrive exactly as written.
    const auto doctype = hostBytesOf (vell::testkit::bytesOf (
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/hostname\">]><VELL_BRISANCA presetName=\"&e;\"/>"));

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} }, { "eight bytes", eightBytes }, { "wrong magic", wrongMagic }, { "length 0", zeroLength },
        { "truncated", truncated }, { "another type", other }, { "doctype", doctype },
    };
    for (const auto& [what, bytes] : cases)
    {
        restoreState (p, bytes);
        expectUnchanged (what);
    }
    // A length without data: the pointer has to be checked before anything is read, however large
    // the size claims to be.
    p.setStateInformation (nullptr, 100);
    expectUnchanged ("null data");

    // Random bytes never start with the magic number here: nothing changes.
    std::mt19937 random (1402);
    for (int round = 0; round < 1000; ++round)
    {
        // Sizes run from 0 to 63 bytes, so empty blocks and blocks shorter than the header turn up
        // as well.
        juce::MemoryBlock junk ((size_t) (random() % 64));
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random();
        restoreState (p, junk);
    }
    expectUnchanged ("random bytes");
}

// Crosses nine refused states with six user changes, each pair on a new processor. It follows the
// refused bytes from the restore through saves on two threads to the change that ends them, then
// checks a good state after a refused one and a refusal on a host thread.
TEST (ProcessorState, ARefusedStateGoesBackToTheHostAsItCameUntilTheInstrumentChanges)
{
    const auto folder = vell::testkit::fixtureFolder ("refused-states");
    const auto wall = writeToneFile (folder.getChildFile ("Wall.wav"));
    ClockedProcessor source;
    source.setValues (vell::testkit::nonDefaultValues(), false);
    ASSERT_TRUE (source.loadRootFile (wall, false));
    const auto valid = saveState (source);
    const auto text = vell::testkit::bytesOf (juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8,
                                                                     (int) valid.getSize() - 9));
    auto flipped = valid;
    // Flipping this bit turns the C of "VC2!" into a lower-case c, so the magic number is off by
    // one letter's case.
    flipped[1] ^= 0x20;
    const auto junkOfSize = [] (juce::int64 size)
    {
        juce::MemoryBlock junk ((size_t) size);
        // A fixed pattern starting 1, 8, 15, which can't be mistaken for the magic number.
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) (i * 7 + 1);
        return junk;
    };
    // What the framework's LV2 restore hands over for a text that claims
    // another size than its characters hold.
    juce::MemoryBlock fromDamagedText;
    fromDamagedText.fromBase64Encoding ("-1.VMjLgrtF");

    // Kept: handed back byte for byte until something changes. Not kept (more
    // bytes than any state of ours, or none the host gave): the host saves the
    // instrument's own state at once.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        // The reason shown to the user depends on where reading stops. A block cut in half
        // contradicts its own length and is called cut short, while a text cut by three bytes but
        // framed with a matching length gets as far as the XML and is refused there.
        juce::String why;
        // The size limit is inclusive: junk of exactly maxHostStateBytes is kept and refused for
        // its magic number, one byte more is refused for its size. The long text has 1,100,000
        // elements of 4 bytes, 4.4 MB, and so lies over the limit too.
        bool kept;
    } refused[] = {
        { "nested too deep", hostBytesOf (vell::testkit::bytesOf (vell::testkit::xmlAttacks ("VELL_BRISANCA", 40)[0].text)),
          "ITS XML IS DAMAGED, NESTED TOO DEEP OR TOO COSTLY TO READ", true },
        { "a mutated magic number", flipped, "NOT A STATE OF VELL BRISANCA", true },
        { "cut short", { valid.getData(), valid.getSize() / 2 }, "CUT SHORT OR DAMAGED", true },
        { "text cut short", hostBytesOf ({ text.getData(), text.getSize() - 3 }),
          "ITS XML IS DAMAGED, NESTED TOO DEEP OR TOO COSTLY TO READ", true },
        { "another instrument's", hostBytes ("<OTHER_SYNTH><PARAM id=\"volume\" value=\"0\"/></OTHER_SYNTH>"),
          "NOT A STATE OF VELL BRISANCA", true },
        { "as large as a state of ours gets", junkOfSize (maxHostStateBytes), "NOT A STATE OF VELL BRISANCA", true },
        { "a byte larger", junkOfSize (maxHostStateBytes + 1), "OVER 4 MB, LARGER THAN ANY STATE OF OURS", false },
        { "over 4 MB of text", hostBytesOf (vell::testkit::bytesOf ("<VELL_BRISANCA>" + juce::String::repeatedString ("<a/>", 1100000) + "</VELL_BRISANCA>")),
          "OVER 4 MB, LARGER THAN ANY STATE OF OURS", false },
        { "a damaged text", fromDamagedText, "ITS TEXT IS CUT SHORT OR DAMAGED", false },
    };

    // What the user may change after the refusal: each is saved, so from then
    // on the host gets the instrument's own state.
    const std::pair<const char*, std::function<void (VellBrisancaProcessor&)>> changes[] = {
        { "a parameter", [] (VellBrisancaProcessor& p) { p.params[0]->setValueNotifyingHost (0.7f); } },
        { "a sound", [&] (VellBrisancaProcessor& p) { p.loadRootFile (wall, true); } },
        { "a name", [] (VellBrisancaProcessor& p) { p.presetName = "MINE"; } },
        { "a preset", [] (VellBrisancaProcessor& p) { p.loadFactoryPreset (3, true); } },
        { "a MIDI link", [] (VellBrisancaProcessor& p) { p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 9)].store (2); } },
        { "the MIDI channel", [] (VellBrisancaProcessor& p) { p.midiChannel = 6; } },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        // The whole line is compared, including the part that tells the user whether the host gets
        // its bytes back.
        const auto line = "HOST STATE REFUSED  |  " + c.why
                          + (c.kept ? "   (THE HOST GETS IT BACK AS IT CAME UNTIL YOU CHANGE SOMETHING)"
                                    : "   (NOT KEPT: THE HOST SAVES WHAT THE INSTRUMENT HOLDS NOW)");
        for (const auto& [change, make] : changes)
        {
            SCOPED_TRACE (change);
            ClockedProcessor p;
            juce::StringArray status;
            p.onStatus = [&status] (const juce::String& s) { status.add (s); };

            restoreState (p, c.bytes);
            EXPECT_EQ (status, juce::StringArray (line));
            EXPECT_EQ (p.refusedHostStateLine(), line);
            EXPECT_EQ (p.presetName, "INIT") << "nothing was taken";

            // Byte for byte, from any thread, tick after tick; or, not kept,
            // the instrument's own state, however large the refused one was.
            const auto held = [&] (const juce::MemoryBlock& saved)
            {
                if (c.kept)
                    return saved == c.bytes;
                // Not kept means the save has to be a state of this instrument, and one small
                // enough to be read again.
                return treeOf (saved).hasType ("VELL_BRISANCA") && (juce::int64) saved.getSize() <= maxHostStateBytes;
            };
            EXPECT_TRUE (held (saveState (p)));
            p.tick();
            p.tick();
            juce::MemoryBlock fromHost;
            // Joined at once: the point is which thread asks, not a race between two.
            std::thread ([&] { p.getStateInformation (fromHost); }).join();
            EXPECT_TRUE (held (fromHost));
            EXPECT_EQ (status.size(), 1) << "said once";

            // Saved at once, before any tick.
            make (p);
            // No tick lies between the change and this save, so the save has to notice by itself
            // that the instrument no longer is what it was at the refusal.
            const auto own = saveState (p);
            EXPECT_NE (own, c.bytes);
            EXPECT_TRUE (treeOf (own).hasType ("VELL_BRISANCA"));
            EXPECT_TRUE (p.refusedHostStateLine().isEmpty());
        }
    }

    // A state the instrument takes ends the refused one.
    ClockedProcessor p;
    // The order matters: first a state that is refused and held, then a good one that has to
    // replace it completely, including the message.
    restoreState (p, refused[0].bytes);
    restoreState (p, valid);
    EXPECT_EQ (p.presetName, source.presetName);
    EXPECT_TRUE (p.refusedHostStateLine().isEmpty());
    EXPECT_TRUE (treeOf (saveState (p)).hasType ("VELL_BRISANCA"));

    // Refused on a host thread: the next tick says so.
    ClockedProcessor q;
    juce::StringArray status;
    q.onStatus = [&status] (const juce::String& s) { status.add (s); };
    std::thread ([&] { q.setStateInformation (refused[1].bytes.getData(), (int) refused[1].bytes.getSize()); }).join();
    // Nothing is reported from the host's thread; the message waits for the tick.
    EXPECT_TRUE (status.isEmpty());
    q.tick();
    // A second tick, to show that the message is not repeated.
    q.tick();
    ASSERT_EQ (status.size(), 1);
    EXPECT_TRUE (status[0].startsWith ("HOST STATE REFUSED  |  NOT A STATE OF VELL BRISANCA")) << status[0];
    EXPECT_EQ (saveState (q), refused[1].bytes);
}

TEST (ProcessorState, StatesCutShortOrNestedDeepChangeNothing)
{
    WatchedProcessor w;
    // This is the watched processor's own state, so taking it would change neither values nor
    // name. What would give it away are the cleared RANDOM flags and the emptied undo history.
    const auto valid = saveState (w.p);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, (int) valid.getSize() - 9);
    // Confirms that the 8 and 9 bytes taken off leave exactly the element, so that each shorter
    // text really lacks its end.
    ASSERT_TRUE (text.endsWith ("</VELL_BRISANCA>"));

    // Bytes that end before the length they declare, cut at every point.
    for (size_t size = 9; size < valid.getSize() - 1; ++size)
        restoreState (w.p, { valid.getData(), size });
    w.expectUnchanged ("fewer bytes than declared");

    // Text cut at every point, with a length that matches: never the whole tree.
    for (size_t length = 1; length < text.getNumBytesAsUTF8(); ++length)
        restoreState (w.p, hostBytesOf ({ text.toRawUTF8(), length }));
    w.expectUnchanged ("text cut short");

    // Every form that slips past a naive count of tags, far too deep for a
    // recursive parser.
    for (const auto& attack : vell::testkit::xmlAttacks ("VELL_BRISANCA", 250000))
    {
        // The length matches the text, so the depth itself has to be noticed; no earlier check on
        // the header turns these away.
        const auto bytes = hostBytesOf (vell::testkit::bytesOf (attack.text));
        EXPECT_LT (vell::testkit::cpuSecondsFor ([&] { restoreState (w.p, bytes); }), vell::testkit::hostileInputBound) << attack.name;
        w.expectUnchanged (attack.name);
    }
}

// Feeds mutated texts in correct framing, so the damage reaches the XML and is not stopped at the
// header. After each input the processor must be untouched or hold a state from one whole element,
// and the user's map file must still exist somewhere.
TEST (ProcessorState, DamagedStatesAreTakenWholeOrNotAtAllAndKeepTheUsersMap)
{
    ClockedProcessor source;
    source.setValues (vell::testkit::nonDefaultValues(), false);
    source.presetName = "SOURCE";
    for (int i = 0; i < 6; ++i)
        source.midiMap->links[(size_t) vell::MidiMap::slotOf (1 + i, 7 + i)].store (3 + i);
    const auto valid = saveState (source);
    const auto seed = vell::testkit::bytesOf (juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8,
                                                                       (int) valid.getSize() - 9));

    WatchedProcessor w;
    const auto mapFile = w.p.midiMap->defaultFile();
    const auto usersMap = vell::testkit::bytesOf ("<MIDI_MAP><LINK channel=\"9\" cc=\"9\" action=\"1\"/></MIDI_MAP>");
    ASSERT_TRUE (mapFile.getParentDirectory().createDirectory().wasOk());

    vell::testkit::XmlMutator mutator (4402);
    vell::testkit::FuzzBudget budget (1000);
    juce::MemoryBlock input;
    int taken = 0;
    while (budget.more())
    {
        // Damage builds up over at most four mutations before the next input starts again from the
        // good text. Without this reset the inputs would soon be too broken to get past the
        // parser.
        if (budget.count() % 4 == 0)
            input = seed;
        input = mutator.mutate (input);

        // Clears the map and the copies kept beside it. A copy left from an earlier input would
        // otherwise satisfy the check below even if this restore lost the file.
        for (const auto& old : mapFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "MIDI Map.xml*"))
            old.deleteFile();
        ASSERT_TRUE (mapFile.replaceWithData (usersMap.getData(), usersMap.getSize()));

        // The input before may have been taken, which changes the processor, so it is set up
        // again.
        w.arm();
        const auto bytes = hostBytesOf (input);
        ASSERT_LT (vell::testkit::cpuSecondsFor ([&] { restoreState (w.p, bytes); }), vell::testkit::hostileInputBound) << "input " << budget.count();

        // Serves as the verdict: arm() set the flag, a taken restore clears it and a refused one
        // leaves it.
        if (w.p.hasBeforeRandom)
        {
            w.expectUnchanged ("refused input " + juce::String (budget.count()));
        }
        else
        {
            // Taken: the parser found one whole element in it.
            ++taken;
            const auto text = juce::String::createStringFromData (input.getData(), (int) input.getSize());
            ASSERT_TRUE (vell::scanXml (text, vell::defaultMaxXmlDepth).whole()) << text;
        }

        juce::MemoryBlock onDisk;
        // The map may be in its place unchanged, or have been moved aside as a "bak" or "bad"
        // copy. It passes if one of the three holds the user's exact bytes.
        ASSERT_TRUE ((mapFile.loadFileAsData (onDisk) && onDisk == usersMap)
                     || vell::testkit::keptBeside (mapFile, "bak", usersMap)
                     || vell::testkit::keptBeside (mapFile, "bad", usersMap))
            << "the user's map is lost after input " << budget.count();
        // Checks made with EXPECT don't end the loop, so this stops at the first input that fails
        // instead of burying it under later ones.
        if (HasFailure())
            break;
    }
    vell::testkit::reportFuzz ("host states", budget.count());
    // Printed and not checked: a count near zero would mean that the inputs hardly test more than
    // refusal.
    std::printf ("[fuzz]   taken whole: %d\n", taken);
}

// Here the damage goes into the framed block, header included, and the same processor takes all
// 3000 rounds, so it may start a round from a damaged state it took earlier. What must hold after
// each round is the range of the values, taken or not.
TEST (ProcessorState, MutatedStatesNeverCrashNorLeaveValuesOutOfRange)
{
    ClockedProcessor source;
    source.setValues (vell::testkit::nonDefaultValues(), false);
    source.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 7)].store (3);
    const auto valid = saveState (source);

    ClockedProcessor p;
    std::mt19937 random (7);
    const auto& rows = specs();
    for (int round = 0; round < 3000; ++round)
    {
        auto bytes = valid;
        const int flips = 1 + (int) (random() % 8);
        for (int f = 0; f < flips; ++f)
        {
            // Mostly inside the text, sometimes in the header.
            const auto at = random() % 5 == 0 ? random() % 8 : random() % bytes.getSize();
            // One time in three the new byte is a piece of XML markup or of a number, which is
            // likelier to give text that still parses but says something else, such as an extra
            // minus sign or an exponent.
            bytes[at] = (char) (random() % 3 == 0 ? "\"<>/=0.-9ne"[random() % 11] : (char) random());
        }
        // One round in ten is also cut to a random shorter size, which may be 0.
        if (random() % 10 == 0)
            bytes.setSize (random() % bytes.getSize());
        restoreState (p, bytes);

        for (int i = 0; i < numParams; ++i)
        {
            const float v = p.rawValues[(size_t) i]->load();
            ASSERT_TRUE (std::isfinite (v) && v >= rows[(size_t) i].min && v <= rows[(size_t) i].max)
                << "round " << round << ", " << rows[(size_t) i].id << " = " << v;
        }
        // The ranges differ at the bottom: the input channel may be 0, the output channel starts
        // at 1.
        ASSERT_TRUE (p.midiChannel.load() >= 0 && p.midiChannel.load() <= 16);
        ASSERT_TRUE (p.midiOutChannel.load() >= 1 && p.midiOutChannel.load() <= 16);
    }
    // More than the bare header, so the processor can still save after all this.
    EXPECT_GT (saveState (p).getSize(), 8u);
}

// Tests seven texts with a single state by giving each its own parameter: the text in row c goes
// to parameter c.
TEST (ProcessorState, ParameterValuesAreClampedAndNonFiniteOnesKeepTheCurrentValue)
{
    ClockedProcessor p;
    const auto& rows = specs();
    const auto current = vell::testkit::nonDefaultValues();
    p.setValues (current, false);

    const struct
    {
        const char* text;
        // A mark and not the value itself: 1 stands for the parameter's maximum and 0 for its
        // minimum, since the ranges differ from row to row.
        float expected; // NAN: the current value stays
    } cases[] = { { "nan", NAN }, { "inf", NAN }, { "-inf", NAN }, { "abc", NAN }, { "", NAN }, { "1e9", 1.0f }, { "-1e9", 0.0f } };

    juce::String children;
    for (size_t c = 0; c < std::size (cases); ++c)
        children << "<PARAM id=\"" << rows[c].id << "\" value=\"" << cases[c].text << "\"/>";
    restoreState (p, hostBytes (stateXml ({}, children)));

    for (size_t c = 0; c < std::size (cases); ++c)
    {
        const auto& row = rows[c];
        // For "1e9" this gives the row's maximum, for "-1e9" its minimum, and for the texts marked
        // NAN the value set before the restore.
        const float expected = std::isnan (cases[c].expected) ? current[c] : (cases[c].expected > 0.5f ? row.max : row.min);
        EXPECT_NEAR (p.rawValues[c]->load(), expected, 1.0e-5f * std::max (1.0f, std::abs (expected)))
            << row.id << " from \"" << cases[c].text << "\"";
    }
}

// Goes through four paths that give no sound, on one processor that already has one. The sound it
// holds stays in use, while the path from the state is remembered for the next save.
TEST (ProcessorState, AMissingWallSoundIsRememberedAndWrittenBack)
{
    const auto folder = vell::testkit::fixtureFolder ("state-missing");
    ClockedProcessor p;
    ASSERT_TRUE (p.loadRootFile (writeToneFile (folder.getChildFile ("Held.wav")), false));
    const auto held = p.root;
    juce::StringArray status;
    p.onStatus = [&status] (const juce::String& text) { status.add (text); };

    // A folder, a named pipe and a relative path are no sound files, even
    // where the relative path names a sound in the current folder.
    writeToneFile (folder.getChildFile ("Relative.wav"));
    const auto pipe = folder.getChildFile ("pipe.wav");
    // Opening a pipe that nobody writes to blocks the reader, so a restore that tried to load this
    // one would hang and not just fail.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Makes the fixture folder the current one, so that the relative path would find a real sound
    // if it were looked up.
    const vell::testkit::WorkingFolder here (folder);

    for (const auto& path : juce::StringArray { folder.getChildFile ("Gone.wav").getFullPathName(), folder.getFullPathName(),
                                     pipe.getFullPathName(), juce::String ("Relative.wav") })
    {
        SCOPED_TRACE (path);
        status.clear();
        // Set again for each path, so that the name checked below must come from this restore.
        p.presetName = "BEFORE";
        restoreState (p, hostBytes (stateXml (path)));
        EXPECT_EQ (p.presetName, "HAND MADE") << "the rest of the state loads";
        EXPECT_EQ (p.root, held);
        EXPECT_EQ (p.missingRoot, path);
        EXPECT_EQ (status, juce::StringArray ("ROOT NOT FOUND  |  " + path));
        EXPECT_EQ (treeOf (saveState (p)).getProperty ("root").toString(), path) << "the path is kept for the next save";
    }
}

// Missing settings fall back to their defaults and don't keep what the processor had, which is why
// it starts from values that all differ from them.
TEST (ProcessorState, MidiSettingsDefaultsAndClamping)
{
    ClockedProcessor p;
    p.midiChannel = 5;
    p.programChange = false;
    p.midiThru = true;
    p.midiOutChannel = 9;
    restoreState (p, hostBytes (stateXml ({})));
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_TRUE (p.programChange.load());
    EXPECT_FALSE (p.midiThru.load());
    EXPECT_EQ (p.midiOutChannel.load(), 1);

    // The two ranges differ: 20 comes down to 16 for the input, while 0 is raised to 1 for the
    // output. The next state tries the other ends, where -3 becomes 0 and 40 becomes 16.
    restoreState (p, hostBytes (stateXml ({}, "<MIDI_SETTINGS channel=\"20\" outChannel=\"0\"/>")));
    EXPECT_EQ (p.midiChannel.load(), 16);
    EXPECT_EQ (p.midiOutChannel.load(), 1);
    restoreState (p, hostBytes (stateXml ({}, "<MIDI_SETTINGS channel=\"-3\" outChannel=\"40\"/>")));
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_EQ (p.midiOutChannel.load(), 16);
}

// One processor makes the states and another restores them, and the file on disk is watched in
// between. Both use the same default map file, so the steps build on each other and their order
// matters.
TEST (ProcessorState, TheUsersMidiMapFileIsRewrittenOnlyWhenTheStateDiffersAndThenBackedUp)
{
    ClockedProcessor p;
    const auto file = p.midiMap->defaultFile();
    const auto backup = file.getSiblingFile ("MIDI Map.xml.bak");
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 20)].store (4);
    p.midiMap->saveDefault();
    const auto same = saveState (p);

    // The user's file, written their way, says the same as the state: untouched.
    const juce::String usersText = "<MIDI_MAP><LINK cc=\"20\" channel=\"1\" param=\"" + specs()[3].id + "\"/></MIDI_MAP>";
    ASSERT_TRUE (file.replaceWithText (usersText));
    ClockedProcessor q;
    restoreState (q, same);
    EXPECT_EQ (file.loadFileAsString(), usersText);
    EXPECT_FALSE (backup.exists());

    // A state with other links: the file follows it, the old file stays beside it.
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (3, 30)].store (8);
    const auto firstState = saveState (p);
    restoreState (q, firstState);
    EXPECT_EQ (backup.loadFileAsString(), usersText);
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The links of the first state were kept when the second was added, so the file now holds two.
    EXPECT_EQ (juce::ValueTree::fromXml (*xml).getNumChildren(), 2);

    // Opening one project after another keeps every map the file held, each
    // once: the user's own, then the first project's.
    const auto firstProject = file.loadFileAsString();
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (5, 50)].store (9);
    const auto secondState = saveState (p);
    restoreState (q, secondState);
    // The first backup still holds the user's own text; later copies get a number and don't
    // overwrite it.
    EXPECT_EQ (backup.loadFileAsString(), usersText);
    EXPECT_EQ (file.getSiblingFile ("MIDI Map.xml.bak 2").loadFileAsString(), firstProject);
    restoreState (q, firstState);  // back to the first project...
    restoreState (q, secondState); // ...and on again: its map is kept already
    // The copies are the user's map, the first project's and the second's. Going back to the first
    // project sets the second's map aside as the third copy, and going on again finds the first
    // project's map already kept and adds none.
    EXPECT_EQ (vell::testkit::keptGenerations (file, "bak").size(), 3);

    // No file and no links: nothing is written.
    file.deleteFile();
    ClockedProcessor empty;
    // The processor still holds the links of the second project here, so this also shows that a
    // state without links clears them without writing a file.
    restoreState (q, saveState (empty));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (q.midiMap->getLinks().empty());
}

// The message thread publishes the state on a tick, and a host thread reads what was published
// last. The first part shows that one step at a time, the second with both threads running.
TEST (ProcessorState, AHostSavingOffTheMessageThreadGetsAWholeState)
{
    const auto folder = vell::testkit::fixtureFolder ("state-threads");
    const juce::File sounds[] = { writeToneFile (folder.getChildFile ("One.wav"), 220.0),
                                  writeToneFile (folder.getChildFile ("Two.wav"), 330.0) };
    ClockedProcessor p;
    p.setValues (vell::testkit::nonDefaultValues(), false);
    ASSERT_TRUE (p.loadRootFile (sounds[0], false));
    p.presetName = "OFF THREAD";
    // Publishes the name and the sound. Without this tick the worker below might get an older
    // state.
    p.tick();

    juce::MemoryBlock fromWorker;
    std::thread ([&] { p.getStateInformation (fromWorker); }).join();
    ClockedProcessor restored;
    restoreState (restored, fromWorker);
    expectSameValues (liveValues (p), liveValues (restored));
    EXPECT_EQ (fileOf (restored.root), sounds[0].getFullPathName());
    EXPECT_EQ (restored.presetName, "OFF THREAD");

    // A host thread reads what the message thread published, never its
    // members in mid-change.
    p.presetName = "IN MID-CHANGE";
    std::thread ([&] { p.getStateInformation (fromWorker); }).join();
    EXPECT_EQ (treeOf (fromWorker).getProperty ("presetName").toString(), "OFF THREAD");
    p.tick();
    std::thread ([&] { p.getStateInformation (fromWorker); }).join();
    EXPECT_EQ (treeOf (fromWorker).getProperty ("presetName").toString(), "IN MID-CHANGE");

    // While the message thread keeps changing the sounds, every state a host
    // thread takes is whole: it parses, holds every parameter and names one of
    // the two sounds.
    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 }, broken { 0 };
    std::thread host ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto tree = treeOf (block);
            const auto root = tree.getProperty ("root").toString();
            // A tree of the right type with a parameter missing, or with a root that is neither
            // sound, counts as torn.
            const bool whole = tree.hasType ("VELL_BRISANCA") && countChildren (tree, "PARAM") == numParams
                               && (root == sounds[0].getFullPathName() || root == sounds[1].getFullPathName());
            broken += whole ? 0 : 1;
            ++taken;
        }
    });
    for (int round = 0; round < 60; ++round)
    {
        ASSERT_TRUE (p.loadRootFile (sounds[round % 2], true));
        // A sound in slot B makes the state carry a MORPH child, so the published state has more
        // to it than the wall.
        p.morphSlots[1] = p.root;
        p.presetName = "ROUND " + juce::String (round);
        p.tick();
    }
    stop = true;
    host.join();

    // Without at least one state taken, the zero below would prove nothing.
    EXPECT_GT (taken.load(), 0);
    EXPECT_EQ (broken.load(), 0);
}

// A stored number is read only when it is a finite number as a whole; an
// exponent no finite number needs is refused before it is read.
TEST (ProcessorState, StoredNumbersAreReadOnlyWhenFiniteAsAWhole)
{
    const struct
    {
        // Covers both forms a property can have: text, as it comes from XML, and numbers or flags
        // set in code.
        juce::var stored;
        // Empty when the value must be refused. Leading zeros in an exponent do no harm, so
        // "1e00003" reads as 1000, while "1e400" is past the largest double. Trailing letters, as
        // in "1.5x", refuse the whole text instead of giving 1.5.
        std::optional<double> read;
    } cases[] {
        { "0.5", 0.5 },         { " 2 ", 2.0 },          { "-1e3", -1000.0 },   { "1e-3", 0.001 },
        { "1e00003", 1000.0 },  { "7", 7.0 },            { 0.25, 0.25 },        { 3, 3.0 },
        { true, 1.0 },          { "", std::nullopt },    { "abc", std::nullopt }, { "1.5x", std::nullopt },
        { "nan", std::nullopt }, { "-inf", std::nullopt }, { "1e400", std::nullopt },
        { "1e99999999999", std::nullopt }, { "1e-99999999999", std::nullopt }, { "5e+123456789012", std::nullopt },
        { juce::var(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readFiniteNumber (c.stored), c.read) << c.stored.toString();
}

// A state saved before the program was kept: the program is the factory
// preset its name names, so the name shown and the program a host reads and
// steps from agree; a kept program wins, and any other name gives the first.
TEST (ProcessorState, AnOlderStateTakesTheProgramItsPresetNameNames)
{
    const auto& presets = getFactoryPresets();
    // Looked up by name, so the list may be reordered. A preset that is gone gives the list's
    // size, which the assertion below catches.
    const auto kelpDark = (int) std::distance (presets.begin(), std::find_if (presets.begin(), presets.end(), [] (const auto& preset)
                                                                               { return preset.name == "Kelp Dark"; }));
    ASSERT_LT (kelpDark, (int) presets.size());

    // Makes a state with today's code and then takes out what an older one would lack, so the rest
    // of it follows the current format.
    const auto stateAt = [] (int program, std::function<void (juce::ValueTree&)> age)
    {
        ClockedProcessor p;
        p.loadFactoryPreset (program, false);
        auto tree = treeOf (saveState (p));
        age (tree);
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), bytes);
        return bytes;
    };
    const auto withoutProgram = [] (juce::ValueTree& tree)
    { tree.getChildWithName (stateIds::midiSettings).removeProperty (stateIds::program, nullptr); };

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        // The program expected after the restore; 0, the first, when the name belongs to no
        // factory preset. In the last case the kept 5 wins although the name points to another
        // preset, and the name still stays as saved.
        int program;
        juce::String name;
    } cases[] = {
        { "no program, a factory preset's name", stateAt (kelpDark, withoutProgram), kelpDark, "Kelp Dark" },
        { "no MIDI settings at all", stateAt (kelpDark, [] (juce::ValueTree& tree)
                                              { tree.removeChild (tree.getChildWithName (stateIds::midiSettings), nullptr); }),
          kelpDark, "Kelp Dark" },
        { "no program, a name of the user's", stateAt (kelpDark, [&] (juce::ValueTree& tree)
                                                       {
                                                           withoutProgram (tree);
                                                           tree.setProperty (stateIds::presetName, "KELP DARK MINE", nullptr);
                                                       }),
          0, "KELP DARK MINE" },
        { "a kept program", stateAt (5, [&] (juce::ValueTree& tree) { tree.setProperty (stateIds::presetName, "Kelp Dark", nullptr); }),
          5, "Kelp Dark" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockedProcessor p;
        restoreState (p, c.bytes);
        EXPECT_EQ (p.getCurrentProgram(), c.program);
        EXPECT_EQ (p.presetName, c.name);
        // The -1 keeps a missing property from passing as program 0.
        EXPECT_EQ ((int) treeOf (saveState (p)).getChildWithName (stateIds::midiSettings).getProperty (stateIds::program, -1), c.program);

        // Set from a host's thread, the host reads the same program at once.
        ClockedProcessor q;
        std::thread ([&] { restoreState (q, c.bytes); }).join();
        // Before any tick just the program is checked; the name is compared after the tick.
        EXPECT_EQ (q.getCurrentProgram(), c.program);
        q.tick();
        EXPECT_EQ (q.getCurrentProgram(), c.program);
        EXPECT_EQ (q.presetName, c.name);
    }
}

// The framework turns an attribute named "base64:..." into bytes sized from
// the number its text claims: a state, a preset or a MIDI map carrying one
// whose claim its characters do not hold is refused like any damaged file,
// and never sized from the claim.
TEST (ProcessorState, AnAttributeOfBytesWhoseSizeItsTextDoesNotHoldIsRefused)
{
    // The same few characters with three claimed sizes: -1, the largest unsigned 32-bit number,
    // which turns into -1 when squeezed into a signed one, and the largest signed one.
    for (const char* claim : { "-1.VMjLgrtF", "4294967295.VMjLgrtF", "2147483647.VMjLgrtF" })
    {
        SCOPED_TRACE (claim);
        // The plain presetName is valid, so a state taken in part would show up as "EVIL".
        const auto xml = juce::String ("<VELL_BRISANCA presetName=\"EVIL\" base64:presetName=\"") + claim + "\"/>";

        ClockedProcessor p;
        juce::StringArray status;
        p.onStatus = [&status] (const juce::String& s) { status.add (s); };
        restoreState (p, hostBytes (xml));
        EXPECT_EQ (p.presetName, "INIT");
        ASSERT_EQ (status.size(), 1);
        EXPECT_TRUE (status[0].startsWith ("HOST STATE REFUSED  |  NOT A STATE OF VELL BRISANCA")) << status[0];

        const auto folder = vell::testkit::fixtureFolder ("base64-attributes");
        const auto preset = folder.getChildFile ("Evil.xml");
        ASSERT_TRUE (preset.replaceWithText (xml));
        EXPECT_TRUE (p.loadUserPreset (preset).failed());
        EXPECT_EQ (p.presetName, "INIT");

        // The same attribute in a MIDI map: no result at all, which differs from a map read
        // without links.
        EXPECT_FALSE (p.midiMap->linksInFile (vell::testkit::bytesOf (juce::String ("<MIDI_MAP base64:x=\"") + claim + "\"/>")).has_value());
    }

    // A whole text of bytes is read as the framework reads it.
    juce::MemoryBlock name ("MINE", 4);
    // The good counterpart: the encoded text starts with its true size of 4, so the attribute is
    // taken and its four bytes come back.
    const auto tree = vell::treeFromUntrustedXml (*juce::parseXML ("<VELL_BRISANCA base64:presetName=\"" + name.toBase64Encoding() + "\"/>"));
    ASSERT_TRUE (tree.isValid());
    // Makes sure the property holds bytes and not text before the next line follows the pointer.
    ASSERT_NE (tree.getProperty (stateIds::presetName).getBinaryData(), nullptr);
    EXPECT_EQ (*tree.getProperty (stateIds::presetName).getBinaryData(), name);
}
