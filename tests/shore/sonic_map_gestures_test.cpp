// What the SHORE view does with the mouse and its buttons: audition, KEEP and
// BACK, HUELLA, GATHER, the CURRENT cursor, the type chips, FOLDER, MINE and
// DELETE. Menus and the folder chooser are answered through their result
// handlers, so no test opens one.
#include "engine/BrisancaEngine.h"
#include "engine/RootSample.h"
#include "shore/TakeFiles.h"
#include "tests/MenuOutline.h"
#include "tests/SmallDisk.h"
#include "tests/SonicMapTestKit.h"
#include "tests/TrashFixture.h"
#include "tests/ViewTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::MapRig;
using vell::testkit::rightClick;
using vell::testkit::shiftClick;
using P = vell::brisanca::P;

namespace
{
// Three stones in a row across the middle of the map, and a WALL sound before them.
struct RowRig : MapRig
{
    // The folder can be replaced, so tests about MINE can lay the same three stones inside the
    // product's or the takes folder.
    explicit RowRig (juce::File stoneFolder = vell::testkit::fixtureFolder ("vell-shore-row")) : MapRig (stoneFolder)
    {
        // Indices follow this order: 0 is one, 1 is two and 2 is three, both for at and for
        // fileOf.
        lay ({ { "one.wav", 0.2f, 0.5f }, { "two.wav", 0.4f, 0.5f }, { "three.wav", 0.6f, 0.5f } });
        // Kept in a folder of its own, so the sound in the wall is not one of the stones and a
        // return to it can be told from an audition.
        before = loadRoot (vell::testkit::stoneSoundFile (vell::testkit::fixtureFolder ("vell-wall").getChildFile ("before.wav")));
        // Placed without an undo step: tests assert that there is nothing to undo before the
        // gesture, and would otherwise count this setup.
        processor.placeRoot (before, false);
        // Records the view's lines together with the rig's clock, so entry k of times belongs to
        // entry k of lines. What the processor posts arrives in processorLines instead.
        view.onStatus = [this] (const juce::String& s)
        {
            lines.add (s);
            times.add (now);
        };
    }

    // An empty name stands for no root, so a comparison fails with a readable message instead of
    // reading through null.
    juce::String rootName() const { return processor.root == nullptr ? juce::String() : processor.root->name; }

    RootSamplePtr before;
    juce::Array<double> times;
};

// Clear of the three stones, which lie at mid-height and no further right than 0.6 of the map.
const juce::Point<float> emptyMap { 450.0f, 150.0f };
} // namespace

TEST (SonicMapGestures, ADragAuditionsEachNewStoneAndTheReleaseKeepsOneUndoStep)
{
    RowRig r;
    auto& p = r.processor;
    ASSERT_FALSE (p.undoManager.canUndo());

    r.press (r.at (0));
    EXPECT_EQ (r.rootName(), "one") << "shown in the wall at once";
    // The 20 ms here plus three ticks of 33 ms make 119 ms, the first moment past the 90 ms gap.
    r.now += 20.0;
    r.drag (r.at (1));
    // Too soon to play, so the stone is held as pending and a later tick plays it, without another
    // mouse move.
    EXPECT_EQ (r.view.pendingStone, 1);
    r.tick(); // 53 ms after the first audition
    r.tick(); // 86 ms
    EXPECT_EQ (r.rootName(), "one") << "not within 90 ms";
    r.tick(); // 119 ms
    EXPECT_EQ (r.rootName(), "two");
    EXPECT_EQ (r.view.pendingStone, -1);

    // Only 10 ms after two was played, so three is still waiting when the mouse is let go. The
    // release has to play it at once, or it would lay down two, which is no longer under the
    // pointer.
    r.now += 10.0;
    r.drag (r.at (2));
    r.release (r.at (2));
    EXPECT_EQ (r.rootName(), "three");
    EXPECT_EQ (p.preview, p.root);

    const juce::StringArray want { "SHORE  |  ONE   (LET GO = KEEP, ESC = BACK)", "SHORE  |  TWO   (LET GO = KEEP, ESC = BACK)",
                                   "SHORE  |  THREE   (LET GO = KEEP, ESC = BACK)", "SHORE  |  THREE LAID DOWN" };
    EXPECT_EQ (r.lines, want);
    // The change came on the third tick, 119 ms after the press.
    EXPECT_GT (r.times[1] - r.times[0], 90.0);
    EXPECT_FALSE (r.view.auditioning);

    // One step, from the sound before the press.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "New sound");
    // One undo goes straight back to the sound before the press. Auditions passed on the way must
    // not become steps of their own.
    p.undoManager.undo();
    EXPECT_EQ (p.root, r.before);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (SonicMapGestures, EscapeGoesBackWithoutAnUndoStep)
{
    RowRig r;
    auto& p = r.processor;
    r.press (r.at (0));
    r.drag (r.at (1));
    // A single long tick passes the gap at once, so the waiting stone is played before Escape is
    // tried.
    r.tick (120.0);
    ASSERT_EQ (r.rootName(), "two");

    EXPECT_TRUE (r.view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (p.root, r.before);
    EXPECT_EQ (r.lastLine(), "SHORE  |  BACK TO THE SOUND YOU HAD");
    // The engine must not be left with a sound waiting to play after the view has gone back.
    EXPECT_EQ (p.engine.previewPending.load(), nullptr);
    EXPECT_EQ (r.view.auditionStone, -1);

    // The release that follows keeps nothing.
    const int count = r.lines.size();
    r.release (r.at (1));
    EXPECT_EQ (p.root, r.before);
    EXPECT_EQ (r.lines.size(), count);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (SonicMapGestures, PressesThatAuditionNothing)
{
    // On empty map: nothing plays and the release keeps nothing.
    {
        RowRig r;
        r.press (emptyMap);
        r.release (emptyMap);
        EXPECT_EQ (r.processor.preview, nullptr);
        // The trigger is checked as well as the sound, since the engine could be told to play
        // without a new preview being set.
        EXPECT_FALSE (r.processor.engine.previewTrigger.load());
        EXPECT_TRUE (r.lines.isEmpty());
        EXPECT_FALSE (r.processor.undoManager.canUndo());
    }

    // On a stone whose file does not read: the audition opens but plays
    // nothing, and the release lays down the wall as it was.
    {
        const auto folder = vell::testkit::fixtureFolder ("vell-broken");
        folder.getChildFile ("broken.wav").replaceWithText ("not a sound");
        MapRig r (folder);
        r.lay ({ { "broken.wav", 0.5f, 0.5f } });
        const auto wall = loadRoot (vell::testkit::stoneSoundFile (folder.getChildFile ("wall.wav")));
        r.processor.placeRoot (wall, false);

        r.press (r.at (0));
        // The audition opens before the sound is known to be readable, so the release still has
        // something to close.
        EXPECT_TRUE (r.view.auditioning);
        EXPECT_EQ (r.processor.preview, nullptr);
        EXPECT_TRUE (r.lines.isEmpty());
        r.release (r.at (0));
        EXPECT_EQ (r.processor.root, wall);
        // The line names whatever is in the wall at the release. As the root has not changed, no
        // undo step is added.
        EXPECT_EQ (r.lines, juce::StringArray ({ "SHORE  |  WALL LAID DOWN" }));
        EXPECT_FALSE (r.processor.undoManager.canUndo());
    }
}

TEST (SonicMapGestures, HuellaStampsOneMarkPerAuditionWhileTheMouseIsDown)
{
    RowRig r;
    auto& p = r.processor;
    auto& e = p.engine;
    e.shoreTakeState = CaptureState::recording;
    // A recording that is paused makes the press trace marks instead of auditioning into the wall.
    // Tracing unpauses the take, and the release pauses it again.
    e.shoreTakePaused = true;
    const auto a = r.at (0), b = r.at (1);

    r.press (a);
    EXPECT_TRUE (r.view.tracing);
    EXPECT_FALSE (e.shoreTakePaused.load()) << "the take captures while the mouse is down";

    struct Step
    {
        double advanceMs;
        int written;
        juce::Point<float> to;
    };
    // Times from the press are 30, 50, 60, 100 and 200 ms. The press marks A at sample 0; B is
    // refused at 30 and marked at 50 with sample 100; A is refused at 60, 10 ms after B, and
    // marked at 100 with sample 200. The last step is A again, so three marks remain.
    const Step steps[] = {
        { 30.0, 100, b },                           // B, but only 30 ms later
        { 20.0, 100, b + juce::Point (1.0f, 0.0f) }, // B after 50 ms
        { 10.0, 200, a },                           // A, 10 ms later
        { 40.0, 200, a + juce::Point (0.0f, 1.0f) }, // A after 50 ms
        { 100.0, 300, a + juce::Point (0.0f, 2.0f) }, // A again: never twice in a row
    };
    for (const auto& s : steps)
    {
        // The clock and the sample count are set before the drag because a mark takes both at the
        // moment the drag is handled.
        r.now += s.advanceMs;
        e.shoreTakeWritten = s.written;
        r.drag (s.to);
    }
    r.release (a);
    EXPECT_FALSE (r.view.tracing);
    EXPECT_TRUE (e.shoreTakePaused.load());

    const auto path = [&r] (int stone) { return r.fileOf (stone).getFullPathName(); };
    ASSERT_EQ (p.recordingMarks.size(), 3u);
    // Each mark holds the sample position, the stone's index and its file. The path still
    // identifies the sound if a new listening gives the index to another stone.
    const std::tuple<int, int, juce::String> want[] = { { 0, 0, path (0) }, { 100, 1, path (1) }, { 200, 0, path (0) } };
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (std::tie (p.recordingMarks[k].sample, p.recordingMarks[k].stone, p.recordingMarks[k].file), want[k]) << k;
    EXPECT_EQ (r.view.huellaStones, juce::Array<int> ({ 0, 1, 0 }));
    EXPECT_EQ (r.lines, juce::StringArray ({ "HUELLA  |  ONE", "HUELLA  |  TWO", "HUELLA  |  ONE" }));
    // The gaps here are 50 ms each. This bound is shorter than the 90 ms between auditions into
    // the wall.
    for (int k = 1; k < r.times.size(); ++k)
        EXPECT_GT (r.times[k] - r.times[k - 1], 45.0);

    // The wall stays; the cursor followed the pointer.
    EXPECT_EQ (p.root, r.before);
    // The position includes the last step's offset of two pixels, although that step added no
    // mark: the cursor follows the pointer itself and does not snap to the stone.
    const auto last = mapPosition (MapRig::w, MapRig::h, a + juce::Point (0.0f, 2.0f));
    EXPECT_NEAR (p.rawValues[P::shore_x]->load(), last.x, 1e-4f);
    EXPECT_NEAR (p.rawValues[P::shore_y]->load(), last.y, 1e-4f);
}

TEST (SonicMapGestures, GatherFillsTheEmptySlotsInOrderOncePerStone)
{
    RowRig r;
    auto& p = r.processor;
    // Leaves 2 and 4 free. Slot 0 is not filled here either, yet it is not offered: gathering uses
    // 1 to 7, shown as B to H.
    for (const int slot : { 1, 3, 5, 6, 7 })
        p.morphSlots[(size_t) slot] = r.before;

    r.press (r.at (0), shiftClick);
    EXPECT_TRUE (r.view.gathering);
    EXPECT_EQ (r.view.freeSlots, juce::Array<int> ({ 2, 4 }));
    r.drag (r.at (1), shiftClick);
    r.drag (r.at (0), shiftClick); // passed twice, gathered once
    r.drag (r.at (2), shiftClick); // no slot left for it
    // Gathered stones and free slots pair up by position, stone 0 with slot 2 and stone 1 with
    // slot 4. The third stone is dropped instead of replacing one already gathered.
    EXPECT_EQ (r.view.gathered, juce::Array<int> ({ 0, 1 }));
    EXPECT_EQ (p.root, r.before) << "gathered stones only play";
    EXPECT_NE (p.preview, nullptr);

    r.release (r.at (2), shiftClick);
    EXPECT_FALSE (r.view.gathering);
    EXPECT_TRUE (r.view.gathered.isEmpty());
    EXPECT_EQ (p.preview, nullptr) << "the audition sound stops";
    // Asserted before the files are compared, as an empty slot would otherwise be read through
    // null.
    ASSERT_NE (p.morphSlots[2], nullptr);
    ASSERT_NE (p.morphSlots[4], nullptr);
    EXPECT_EQ (p.morphSlots[2]->file, r.fileOf (0));
    EXPECT_EQ (p.morphSlots[4]->file, r.fileOf (1));
    // Slots are told by letter, counting from A at 0: 2 is C and 4 is E.
    EXPECT_EQ (r.lastLine(), "GATHER  |  C ONE   E TWO   (AMALGAMA: MOVE THE POINT TOWARD THEM)");
    EXPECT_EQ (p.root, r.before);
}

TEST (SonicMapGestures, GatherIntoAFullAmalgamaSaysSoAndGathersNothing)
{
    RowRig r;
    auto& p = r.processor;
    for (int slot = 1; slot < 8; ++slot)
        p.morphSlots[(size_t) slot] = r.before;

    r.press (r.at (0), shiftClick);
    r.drag (r.at (2), shiftClick);
    EXPECT_TRUE (r.view.gathered.isEmpty());
    r.release (r.at (2), shiftClick);
    // One line for the whole gesture, though the pointer passed over more than one stone.
    EXPECT_EQ (r.lines, juce::StringArray ({ "GATHER  |  AMALGAMA IS FULL (B .. H): TAKE A SOUND OUT FIRST" }));
    for (int slot = 1; slot < 8; ++slot)
        EXPECT_EQ (p.morphSlots[(size_t) slot], r.before) << slot;
}

TEST (SonicMapGestures, CurrentPressPlacesTheCursorAndPlaysTheStoneThere)
{
    RowRig r;
    auto& p = r.processor;
    // With CURRENT on, a press places the cursor instead of auditioning into the wall.
    vell::testkit::setPlain (p, P::current, 1.0f);
    const auto x = [&p] { return p.rawValues[P::shore_x]->load(); };
    const auto y = [&p] { return p.rawValues[P::shore_y]->load(); };

    // Outside the pointer area nothing happens.
    const float x0 = x();
    r.press ({ 10.0f, 60.0f });
    EXPECT_FALSE (r.view.placingCurrent);
    r.release ({ 10.0f, 60.0f });
    EXPECT_EQ (x(), x0);

    // Three pixels beside the stone, to separate two results: the cursor goes to the pointer while
    // the nearby stone is the one that plays.
    r.press (r.at (1) + juce::Point (3.0f, 0.0f));
    EXPECT_TRUE (r.view.placingCurrent);
    // The map is 522 px wide inside its margins, so 3 px adds about 0.0057 to 0.4.
    EXPECT_NEAR (x(), 0.4f + 3.0f / 522.0f, 1e-4f);
    EXPECT_NEAR (y(), 0.5f, 1e-4f);
    ASSERT_NE (p.preview, nullptr);
    EXPECT_EQ (p.preview->file, r.fileOf (1));
    EXPECT_EQ (p.root, r.before) << "the wall and the status line stay";
    EXPECT_TRUE (r.lines.isEmpty());

    // The drag moves the cursor, held to the map, and plays nothing new.
    const auto played = p.preview;
    // Up and to the left of the map. Both values are held to its range, and as y grows upward the
    // top edge is 1.
    r.drag ({ 20.0f, 95.0f });
    EXPECT_EQ (std::pair (x(), y()), std::pair (0.0f, 1.0f));
    // The same object, not just the same file, which shows that nothing was loaded again.
    EXPECT_EQ (p.preview, played);
    r.release ({ 20.0f, 95.0f });
    EXPECT_FALSE (r.view.placingCurrent);
    EXPECT_FALSE (r.view.auditioning);
}

TEST (SonicMapGestures, TypeChipsSetTheFilter)
{
    MapRig r;
    auto& p = r.processor;
    auto& v = r.view;
    // Chips are set by hand, box and type, so the clicks do not depend on laying them out; -1 is
    // ALL.
    v.typeChips.add ({ { 14.0f, 40.0f, 30.0f, 18.0f }, -1 });
    v.typeChips.add ({ { 48.0f, 40.0f, 50.0f, 18.0f }, 1 });
    v.typeChips.add ({ { 102.0f, 40.0f, 40.0f, 18.0f }, 11 });

    const juce::String tail = "   (CURRENT AND HUELLA STAY ON THESE)";
    struct Case
    {
        juce::Point<float> click;
        int mask;
        juce::String line; // empty: no chip there
    };
    // The mask carries over from case to case, so the order matters. It goes 0, 2, 2050, 2050 on
    // the miss, 2048 when KICK is switched off, 0, 2 and back to 0 with ALL. Switching off the
    // last type gives 0, which means every sound and not none.
    const Case cases[] = {
        { { 50.0f, 45.0f }, 1 << 1, "SHORE  |  ONLY KICK" + tail },
        { { 102.0f, 40.0f }, (1 << 1) | (1 << 11), "SHORE  |  ONLY KICK + PAD" + tail }, // left and top belong to the chip
        { { 142.0f, 45.0f }, (1 << 1) | (1 << 11), {} },                                 // the right edge does not
        { { 60.0f, 57.9f }, 1 << 11, "SHORE  |  ONLY PAD" + tail },
        { { 110.0f, 50.0f }, 0, "SHORE  |  EVERY SOUND" + tail }, // the last type off
        { { 60.0f, 50.0f }, 1 << 1, "SHORE  |  ONLY KICK" + tail },
        { { 14.0f, 50.0f }, 0, "SHORE  |  EVERY SOUND" + tail }, // ALL
    };
    for (const auto& c : cases)
    {
        r.lines.clear();
        // A value to watch: a click on a chip resets it to -1, since the stone CURRENT was on may
        // now be filtered out, while a miss leaves the 5.
        p.currentStone = 5;
        r.press (c.click);
        r.release (c.click);
        EXPECT_EQ (p.shoreTypes, c.mask) << c.click.toString();
        EXPECT_EQ (r.lastLine(), c.line) << c.click.toString();
        EXPECT_EQ (p.currentStone, c.line.isEmpty() ? 5 : -1) << c.click.toString();
    }
}

TEST (SonicMapGestures, ChoosingAFolderRemembersItAndLeavesMine)
{
    MapRig r;
    auto& p = r.processor;
    const auto chosen = vell::testkit::fixtureFolder ("vell-chosen");
    const auto aFile = vell::testkit::stoneSoundFile (chosen.getChildFile ("x.wav"));
    // Starts in MINE with a stone chosen, so both a refused result and an accepted one leave a
    // visible trace.
    p.shoreMine = true;
    p.currentStone = 3;

    // Cancelled, or not a folder: nothing changes.
    for (const auto& result : { juce::File(), aFile, chosen.getChildFile ("missing") })
    {
        r.view.folderChosen (result);
        EXPECT_TRUE (p.shoreMine);
        EXPECT_EQ (p.currentStone, 3);
        EXPECT_FALSE (settingsFile().exists());
    }

    r.view.hover = 0;
    r.view.folderChosen (chosen);
    // The settings file holds the bare path with nothing added, which the comparison with the
    // whole text depends on.
    EXPECT_EQ (settingsFile().loadFileAsString(), chosen.getFullPathName());
    EXPECT_EQ (p.shoreFolder, chosen.getFullPathName());
    EXPECT_FALSE (p.shoreMine);
    EXPECT_EQ (p.shore.folder, chosen);
    // Stone indices belong to the folder they were read from, so both the CURRENT stone and the
    // hover are dropped with it.
    EXPECT_EQ (p.currentStone, -1);
    EXPECT_EQ (r.view.hover, -1);
    // The button takes its state from the processor on a tick, not in folderChosen itself.
    r.tick();
    EXPECT_FALSE (r.view.mineButton.getToggleState());
}

TEST (SonicMapGestures, AChosenFolderIsRememberedAsTheFolderANewInstanceOpens)
{
    // Names with white space at the end, which a hand-edited file's reading
    // would trim away.
    for (const auto* name : { "vell shore", "vell shore ", "vell shore\t", "vell shore\n" })
    {
        SCOPED_TRACE (juce::String (name).quoted());
        MapRig r;
        const auto chosen = vell::testkit::fixtureFolder ("vell-remembered").getChildFile (name);
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        r.view.folderChosen (chosen);
        EXPECT_EQ (settingsFile().loadFileAsString(), chosen.getFullPathName());

        // A second processor reads the settings as it is constructed, which stands in for opening
        // a new instance. A path trimmed at the end would name a different folder.
        VellBrisancaProcessor next;
        EXPECT_EQ (next.shoreFolder, chosen.getFullPathName());
        EXPECT_EQ (next.shore.folder, chosen);
    }
    // Removed so that later processors do not start in this folder.
    settingsFile().deleteFile();
}

TEST (SonicMapGestures, AFolderIsUsedEvenWhenItCannotBeRemembered)
{
    MapRig r;
    // A file where the settings folder should be (an earlier test may have made the folder).
    const auto settingsFolder = settingsFile().getParentDirectory();
    // The folder goes first, its parent is made sure of, and then a file takes its name, so making
    // the settings folder has to fail.
    settingsFolder.deleteRecursively();
    settingsFolder.getParentDirectory().createDirectory();
    settingsFolder.replaceWithText ("in the way");
    const auto chosen = vell::testkit::fixtureFolder ("vell-chosen");

    r.view.folderChosen (chosen);
    EXPECT_EQ (r.processor.shore.folder, chosen);
    EXPECT_EQ (r.processor.shoreFolder, chosen.getFullPathName());
    EXPECT_FALSE (settingsFile().exists());
    // Takes the blocking file away again, or later tests could not save settings.
    settingsFolder.deleteFile();
}

TEST (SonicMapGestures, MineShowsTheUsersOwnFolderAndBack)
{
    MapRig r;
    auto& p = r.processor;
    const auto chosen = vell::testkit::fixtureFolder ("vell-chosen");
    // Set directly instead of through folderChosen; this is the path the second click must return
    // to.
    p.shoreFolder = chosen.getFullPathName();
    p.currentStone = 4;
    r.view.hover = 2;

    r.view.mineButton.triggerClick();
    // triggerClick posts a message instead of calling the handler, so the click has no effect
    // until messages are pumped.
    vell::testkit::pumpMessages();
    EXPECT_TRUE (p.shoreMine);
    EXPECT_EQ (p.shore.folder, productFolder());
    EXPECT_TRUE (productFolder().isDirectory());
    EXPECT_EQ (p.currentStone, -1);
    EXPECT_EQ (r.view.hover, -1);

    r.view.mineButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_FALSE (p.shoreMine);
    EXPECT_EQ (p.shore.folder, chosen);
}

TEST (SonicMapGestures, DeleteMenuOpensOnlyOnAStoneInMine)
{
    RowRig r;
    auto& p = r.processor;
    // Deliberately not released: the audition stays open during the menu presses, so the test can
    // tell that they neither close it nor change its sound.
    r.press (r.at (0));
    const auto wall = p.root;

    p.shoreMine = true;
    for (const auto mods : { rightClick, vell::testkit::ctrlClick })
    {
        r.press (r.at (1), mods);
        EXPECT_TRUE (r.view.menuClick);
        r.drag (r.at (2), mods);
        r.release (r.at (2), mods);
        EXPECT_FALSE (r.view.menuClick);
    }
    // Both entries are stone 1, where the mouse went down, although it was let go over stone 2.
    EXPECT_EQ (r.view.menus, juce::Array<juce::File> ({ r.fileOf (1), r.fileOf (1) }));
    EXPECT_EQ (vell::testkit::outline (SonicMap::deleteMenu (r.fileOf (1))),
               "== TWO ==\n[1] DELETE  -  to the Trash (Finder can put it back)\n");
    EXPECT_EQ (p.root, wall) << "the menu press neither auditions nor keeps";
    EXPECT_TRUE (r.view.auditioning);

    // Two presses that must add no menu: empty map while in MINE, then a stone while out of it.
    // The count stays at 2.
    r.press (emptyMap, rightClick);
    r.release (emptyMap, rightClick);
    p.shoreMine = false;
    r.press (r.at (1), rightClick);
    r.release (r.at (1), rightClick);
    EXPECT_EQ (r.view.menus.size(), 2);
}

TEST (SonicMapGestures, DeleteMovesTheFileAndItsSideFileToTheTrash)
{
    RowRig r (productFolder().getChildFile ("Amalgamas"));
    auto& p = r.processor;
    p.shoreMine = true;
    const auto one = r.fileOf (0), two = r.fileOf (1);
    const auto side = one.getSiblingFile ("one.wav.asd");
    side.replaceWithText ("side");

    // Dismissed, or a file outside the product's folder: nothing.
    const auto outside = vell::testkit::stoneSoundFile (vell::testkit::fixtureFolder ("vell-outside").getChildFile ("o.wav"));
    // A result of 0 is what a menu gives when it is dismissed. The file is a valid one here, so
    // the result alone has to stop the deletion.
    r.view.deleteChosen (0, one);
    r.view.deleteChosen (SonicMap::deleteItem, outside);
    // The text begins with the product folder's path but leads out of it, so comparing the start
    // of the text would not be enough.
    const juce::File traversal (productFolder().getFullPathName() + "/../../../" + outside.getParentDirectory().getFileName()
                                + "/o.wav");
    // If the number of steps up were wrong, the file would not exist and the refusal below would
    // prove nothing.
    ASSERT_TRUE (traversal.existsAsFile());
    r.view.deleteChosen (SonicMap::deleteItem, traversal);
    // A folder in MINE that links elsewhere leads outside too.
    const auto linked = productFolder().getChildFile ("linked");
    // By its path the linked file lies inside the product's folder; only following the link shows
    // that it belongs elsewhere.
    std::filesystem::create_symlink (outside.getParentDirectory().getFullPathName().toStdString(),
                                     linked.getFullPathName().toStdString());
    r.view.deleteChosen (SonicMap::deleteItem, linked.getChildFile ("o.wav"));
    EXPECT_TRUE (one.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (r.processorLines.isEmpty());

    // No Trash can be made.
    vell::testkit::blockTrash();
    r.view.deleteChosen (SonicMap::deleteItem, one);
    EXPECT_EQ (r.processorLines, juce::StringArray ({ "MINE  |  COULDN'T MOVE ONE TO THE TRASH" }));
    EXPECT_TRUE (one.existsAsFile());

    vell::testkit::removeTrash();
    const auto trash = homeTrashFolder().getChildFile ("files");
    p.shore.folder = productFolder();
    // Puts the stone in the wall, which is what makes the later line say that it goes on playing.
    p.applyRoot (loadRoot (one));
    // Read just before the deletion, so a higher value afterwards means that this deletion started
    // a new listening.
    const int generation = p.shore.generation.load();
    r.view.deleteChosen (SonicMap::deleteItem, one);
    EXPECT_FALSE (one.exists());
    EXPECT_FALSE (side.exists());
    EXPECT_TRUE (trash.getChildFile ("one.wav").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("one.wav.asd").existsAsFile());
    // Each trashed file has a record in the info folder beside files; this one shows that the side
    // file got its own.
    EXPECT_TRUE (homeTrashFolder().getChildFile ("info/one.wav.asd.trashinfo").existsAsFile());
    EXPECT_EQ (r.processorLines[1],
               "MINE  |  ONE IN THE TRASH (FINDER CAN PUT IT BACK)   THE WALL KEEPS PLAYING IT UNTIL YOU CHANGE THE SOUND");
    EXPECT_GT (p.shore.generation.load(), generation) << "the shore listens again";
    EXPECT_EQ (p.shore.folder, productFolder());
    EXPECT_TRUE (r.lines.isEmpty()) << "posted by the processor, not the view";

    // In an AMALGAMA slot counts as in use too; elsewhere, the plain line.
    const auto three = r.fileOf (2);
    // Any slot would do: a sound held there is reported in the same way as one in the wall,
    // whereas two is in neither and gets the short line.
    p.morphSlots[5] = loadRoot (three);
    r.view.deleteChosen (SonicMap::deleteItem, three);
    EXPECT_TRUE (r.processorLines[2].endsWith ("UNTIL YOU CHANGE THE SOUND"));
    r.view.deleteChosen (SonicMap::deleteItem, two);
    EXPECT_EQ (r.processorLines[3], "MINE  |  TWO IN THE TRASH (FINDER CAN PUT IT BACK)");
}

TEST (SonicMapGestures, DeleteToATrashOnAnotherDiskMovesOnlyWholeRegularFiles)
{
    // A Trash on a disk too small for the stone: refused, the file whole.
    {
        vell::testkit::SmallDisk disk ("tiny-data", 4);
        if (! disk.mounted)
            GTEST_SKIP() << disk.why;
        // The home Trash lies under XDG_DATA_HOME, so this puts it on another file system, where a
        // file cannot simply be renamed across. It is set before the rig is built.
        setenv ("XDG_DATA_HOME", disk.folder.getFullPathName().toRawUTF8(), 1);

        RowRig r (productFolder().getChildFile ("Amalgamas"));
        r.processor.shoreMine = true;
        const auto one = r.fileOf (0);
        juce::MemoryBlock before, after;
        ASSERT_TRUE (one.loadFileAsData (before));
        // A stone of 4096 bytes or less might fit on the small disk, and then the refusal would
        // not be tested.
        ASSERT_GT (before.getSize(), 4096u);
        r.view.deleteChosen (SonicMap::deleteItem, one);
        EXPECT_EQ (r.processorLines, juce::StringArray ({ "MINE  |  COULDN'T MOVE ONE TO THE TRASH" }));
        ASSERT_TRUE (one.loadFileAsData (after));
        // Compares the bytes and not just the file's existence, so a stone cut short by a failed
        // move would be noticed.
        EXPECT_EQ (after, before);
    }

    // A side file linked to an endless device stays; the stone goes.
    vell::testkit::SmallDisk disk ("roomy-data", 1024);
    ASSERT_TRUE (disk.mounted) << disk.why;
    setenv ("XDG_DATA_HOME", disk.folder.getFullPathName().toRawUTF8(), 1);
    RowRig r (productFolder().getChildFile ("Amalgamas"));
    r.processor.shoreMine = true;
    const auto two = r.fileOf (1);
    const auto side = two.getSiblingFile ("two.wav.asd").getFullPathName().toStdString();
    // Reading /dev/zero has no end, so copying the side file through its link would not finish. It
    // has to be recognised as something other than a regular file first.
    std::filesystem::create_symlink ("/dev/zero", side);
    r.view.deleteChosen (SonicMap::deleteItem, two);
    EXPECT_FALSE (two.exists());
    // Asks about the link itself; a plain existence check would follow it to the device.
    EXPECT_TRUE (std::filesystem::is_symlink (side));
    EXPECT_EQ (r.processorLines, juce::StringArray ({ "MINE  |  TWO IN THE TRASH (FINDER CAN PUT IT BACK)" }));
    std::filesystem::remove (side);
}

TEST (SonicMapGestures, DeletingTheLastTakesStoneDeletesTheTake)
{
    RowRig r (takesFolder());
    auto& p = r.processor;
    p.shoreMine = true;
    const auto file = r.fileOf (1);
    p.lastTake = loadRoot (file);
    // The take came from the shore and its file is the stone about to be deleted, so the deletion
    // has to clear the take in memory too.
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;
    p.takeMarks = { { 0, 0, r.fileOf (0).getFullPathName() } };

    r.view.deleteChosen (SonicMap::deleteItem, file);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (p.lastTake, nullptr);
    // The marks describe positions in the take, so they mean nothing once it is gone.
    EXPECT_TRUE (p.takeMarks.empty());
    ASSERT_FALSE (r.processorLines.isEmpty());
    EXPECT_TRUE (r.processorLines[0].startsWith ("TAKE  |  TWO IN THE TRASH")) << r.processorLines[0];
}

TEST (SonicMapGestures, AuditionTakesTheCachedSoundOnlyWhenItIsTheStonesFile)
{
    RowRig r;
    auto& shore = r.processor.shore;
    const auto cached = loadRoot (r.fileOf (0));
    {
        const juce::ScopedLock sl (shore.lock);
        // Both entries hold stone 0's sound, so entry 1 is out of date. The lock is held for the
        // writes because the list is shared.
        shore.loaded[0] = cached;
        shore.loaded[1] = cached; // left from before the shore listened again
    }

    r.view.audition (0);
    // The very object from the cache, which shows that the file was not read again.
    EXPECT_EQ (r.processor.root, cached);
    // Called directly, so no time has to pass between the two. The cached sound's file does not
    // match stone 1, so the stone's own file is loaded instead.
    r.view.audition (1);
    ASSERT_NE (r.processor.root, nullptr);
    EXPECT_EQ (r.processor.root->file, r.fileOf (1));
}
