// The AMALGAMA view's drops, chooser result, region edges, scrubs, the point,
// double clicks and the drag-out of the hybrid.

#include "amalgama/HybridFile.h"
#include "engine/BrisancaEngine.h"
#include "tests/MorphViewTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::analysedTone;
using vell::testkit::MorphRig;
using vell::testkit::toneFile;

namespace
{
juce::StringArray paths (const juce::Array<juce::File>& files)
{
    juce::StringArray p;
    for (const auto& f : files)
        p.add (f.getFullPathName());
    return p;
}

juce::Array<juce::File> toneFiles (int count)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < count; ++i)
        files.add (toneFile ("f" + juce::String (i + 1) + ".wav", 200.0 + 50.0 * i));
    return files;
}

// The middle of row `slot`'s lane, at x.
juce::Point<float> inLane (int slot, float x = 200.0f) { return { x, 6.0f + 42.0f * (float) slot + 17.0f }; }

// The view x of a lane fraction.
float laneX (float fraction) { return 30.0f + 446.0f * fraction; }
} // namespace

TEST (MorphViewDrops, FilesFillTheSlotsFromTheRowOn)
{
    // Nine files on row D: D..H take the first five, the rest are ignored.
    {
        MorphRig rig;
        const auto files = toneFiles (9);
        rig.view.filesDropped (paths (files), 100, 150);
        for (int i = 3; i < 8; ++i)
            ASSERT_NE (rig.processor.morphSlots[(size_t) i], nullptr) << i;
        EXPECT_EQ (rig.processor.morphSlots[7]->file, files[4]);
        ASSERT_EQ (rig.lines.size(), 5);
        EXPECT_EQ (rig.lines[0], "D  |  F1   (MOVE THE POINT TOWARD IT)");
        EXPECT_EQ (rig.lines[4], "H  |  F5   (MOVE THE POINT TOWARD IT)");
    }
    // Outside the rows with B..H full: the first replaces H, the others are ignored.
    {
        MorphRig rig;
        rig.fillTones (8);
        const auto g = rig.processor.morphSlots[6];
        const auto files = toneFiles (3);
        rig.view.dropFiles (paths (files), -1);
        EXPECT_EQ (rig.processor.morphSlots[7]->file, files[0]);
        EXPECT_EQ (rig.processor.morphSlots[6], g);
        EXPECT_EQ (rig.lines.size(), 1);
    }
    // Outside the rows with B empty and C filled: B, then C replaced.
    {
        MorphRig rig;
        rig.fill (2, analysedTone (300.0, "old"));
        const auto files = toneFiles (2);
        rig.view.filesDropped (paths (files), 700, 400);
        EXPECT_EQ (rig.processor.morphSlots[1]->file, files[0]);
        EXPECT_EQ (rig.processor.morphSlots[2]->file, files[1]);
    }
}

TEST (MorphViewDrops, RowAUnreadableFilesAndExtensions)
{
    MorphRig rig;
    const auto file = toneFile ("Rain Drop.wav");
    rig.view.filesDropped ({ file.getFullPathName() }, 100, 10);
    ASSERT_NE (rig.processor.root, nullptr);
    EXPECT_EQ (rig.processor.root->file, file);
    EXPECT_EQ (rig.lines, juce::StringArray ("A  |  RAIN DROP"));
    EXPECT_TRUE (rig.processor.undoManager.canUndo());

    // A file that is not a sound posts its line and leaves the slot; a path
    // without a sound extension is skipped and does not use up a slot.
    const auto junk = toneFile ("x.wav").getSiblingFile ("broken.wav");
    junk.replaceWithText ("not a sound");
    rig.lines.clear();
    rig.view.dropFiles ({ junk.getSiblingFile ("notes.txt").getFullPathName(), junk.getFullPathName() }, 1);
    EXPECT_EQ (rig.lines, juce::StringArray ("COULDN'T READ BROKEN.WAV"));
    EXPECT_EQ (rig.processor.morphSlots[1], nullptr);

    // Drops take eight extensions, the chooser offers six.
    for (const char* ext : { "wav", "AIF", "aiff", "flac", "ogg", "mp3", "m4a", "caf" })
        EXPECT_TRUE (rig.view.isInterestedInFileDrag ({ "/tmp/s." + juce::String (ext) })) << ext;
    EXPECT_FALSE (rig.view.isInterestedInFileDrag ({ "/tmp/s.txt", "relative.wav" }));
    const auto offered = juce::StringArray::fromTokens (ui::MorphView::chooserPatterns, ";", "");
    EXPECT_EQ (offered.size(), 6);
    EXPECT_FALSE (offered.contains ("*.m4a"));
    EXPECT_FALSE (offered.contains ("*.caf"));
}

TEST (MorphViewDrops, DragOverStateAndTakes)
{
    MorphRig rig;
    rig.view.fileDragEnter ({}, 10, 10);
    rig.view.fileDragMove ({}, 100, 150);
    EXPECT_TRUE (rig.view.dragOver);
    EXPECT_EQ (rig.view.dropSlot, 3);
    rig.view.fileDragExit ({});
    EXPECT_FALSE (rig.view.dragOver);
    EXPECT_EQ (rig.view.dropSlot, -1);

    using Details = juce::DragAndDropTarget::SourceDetails;
    EXPECT_TRUE (rig.view.isInterestedInDragSource (Details ("take", nullptr, {})));
    EXPECT_FALSE (rig.view.isInterestedInDragSource (Details ("takes", nullptr, {})));

    // A take whose file is gone is not dropped, and nothing is posted.
    auto take = std::make_shared<RootSample> (*analysedTone (500.0, "take"));
    take->file = toneFile ("take.wav").getSiblingFile ("gone.wav");
    rig.processor.lastTake = take;
    rig.view.itemDragEnter (Details ("take", nullptr, { 100, 150 }));
    rig.view.itemDropped (Details ("take", nullptr, { 100, 150 }));
    EXPECT_FALSE (rig.view.dragOver);
    EXPECT_TRUE (rig.lines.isEmpty());
    EXPECT_EQ (rig.processor.morphSlots[3], nullptr);

    // A take on disk goes where it is dropped.
    take->file = toneFile ("take.wav");
    rig.view.itemDropped (Details ("take", nullptr, { 100, 150 }));
    ASSERT_NE (rig.processor.morphSlots[3], nullptr);
    EXPECT_EQ (rig.lines, juce::StringArray ("D  |  TAKE   (MOVE THE POINT TOWARD IT)"));
}

TEST (MorphViewDrops, ChooserResult)
{
    MorphRig rig;
    rig.view.chooserReturned (3, {}); // cancelled
    EXPECT_TRUE (rig.lines.isEmpty());

    rig.view.chooserReturned (3, toneFile ("Low Bell.wav"));
    EXPECT_NE (rig.processor.morphSlots[3], nullptr);
    rig.view.chooserReturned (4, toneFile ("x.wav").getSiblingFile ("missing.aiff"));
    EXPECT_EQ (rig.lines, juce::StringArray ({ "D  |  LOW BELL", "COULDN'T READ MISSING.AIFF" }));
}

TEST (MorphViewGestures, RegionEdges)
{
    MorphRig rig;
    rig.fillTones (2);
    rig.processor.morphRegions[1] = { 0.25f, 0.8f };
    const float rs = laneX (0.25f);

    // Exactly 6 px from the edge scrubs; 5.9 px grabs it.
    rig.press (inLane (1, rs + 6.0f));
    EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::scrubSlot);
    EXPECT_TRUE (rig.processor.engine.scrubActive.load());
    rig.release (inLane (1, rs + 6.0f));
    EXPECT_FALSE (rig.processor.engine.scrubActive.load());
    EXPECT_TRUE (rig.lines.isEmpty());

    rig.press (inLane (1, rs + 5.9f));
    EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::regionStart);
    rig.release (inLane (1, rs + 5.9f));
    EXPECT_EQ (rig.lines, juce::StringArray ("B  |  REGION 25% .. 80%"));

    // Dragged past the end, the start stops 0.02 before it.
    rig.press (inLane (1, rs));
    rig.drag (inLane (1, laneX (0.95f)));
    EXPECT_NEAR (rig.processor.morphRegions[1].first, 0.78f, 1e-6);
    EXPECT_TRUE (rig.processor.engine.scrubActive.load()); // the edge is heard where it is
    rig.release (inLane (1, laneX (0.95f)));
    EXPECT_EQ (rig.lines[1], "B  |  REGION 78% .. 80%");

    // The end edge, dragged before the start, stops 0.02 after it.
    rig.press (inLane (1, laneX (0.8f) + 2.0f));
    EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::regionEnd);
    rig.drag (inLane (1, 10.0f));
    EXPECT_NEAR (rig.processor.morphRegions[1].second, 0.8f, 1e-6);
    rig.release (inLane (1, 10.0f));
}

TEST (MorphViewGestures, NarrowRegionIsNotStoredAtRelease)
{
    MorphRig rig;
    rig.fillTones (2);
    rig.processor.morphRegions[1] = { 0.995f, 1.3f }; // 0.005 wide once limited
    const int version = rig.processor.morphVersion;
    rig.press (inLane (1, laneX (0.995f)));
    ASSERT_EQ (rig.view.gesture, ui::MorphView::Gesture::regionStart);
    rig.release (inLane (1, laneX (0.995f)));
    EXPECT_EQ (rig.processor.morphRegions[1], std::make_pair (0.995f, 1.3f));
    EXPECT_EQ (rig.processor.morphVersion, version);
    EXPECT_EQ (rig.lines, juce::StringArray ("B  |  REGION 100% .. 130%"));
}

TEST (MorphViewGestures, StripAndDragZoneNeedAHybrid)
{
    MorphRig rig;
    rig.fillTones (2);
    for (auto p : { juce::Point<float> (100.0f, 400.0f), juce::Point<float> (850.0f, 350.0f) })
    {
        rig.press (p);
        EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::none);
        rig.drag (p + juce::Point<float> (20.0f, 0.0f));
        rig.release (p);
    }
    EXPECT_FALSE (rig.processor.engine.scrubActive.load());
    EXPECT_TRUE (rig.lines.isEmpty());
    EXPECT_TRUE (rig.view.dragged.isEmpty());

    // With one, the strip scrubs it.
    rig.processor.hybrid = analysedTone (300.0, "hybrid");
    rig.press ({ 483.0f, 400.0f });
    EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::scrubHybrid);
    EXPECT_TRUE (rig.processor.engine.scrubActive.load());
    rig.release ({ 483.0f, 400.0f });
    EXPECT_FALSE (rig.processor.engine.scrubActive.load());
}

TEST (MorphViewGestures, PointAndDoubleClicks)
{
    MorphRig rig;
    rig.fill (0, analysedTone (220.0, "rain"));
    rig.processor.morphPoint = { 0.2f, 0.2f };

    // A double click in the circle puts the point back on A, even with only A.
    rig.doubleClick ({ 775.0f, 111.0f });
    EXPECT_EQ (rig.processor.morphPoint, juce::Point<float> (0.0f, -0.82f));
    EXPECT_EQ (rig.lines, juce::StringArray ("AMALGAMA  |  BACK ON A"));

    // Pressed on B's anchor and let go: the line gives the weights.
    rig.fill (1, analysedTone (440.0, "bell"));
    const auto b = juce::Point<float> (775.0f, 111.0f) + getMorphAnchor (1) * 107.0f;
    rig.press (b);
    EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::point);
    rig.drag (b + juce::Point<float> (500.0f, 0.0f)); // held on the circle
    EXPECT_NEAR (rig.processor.morphPoint.getDistanceFromOrigin(), 0.82f, 1e-4);
    rig.drag (b);
    rig.release (b);
    EXPECT_EQ (rig.lines[1], "AMALGAMA  |  B 100%   LAYING DOWN THE HYBRID");
    EXPECT_TRUE (rig.processor.morphRendering.load());

    // A double click on a filled row gives it its whole sound.
    rig.processor.morphRegions[1] = { 0.3f, 0.4f };
    rig.doubleClick ({ 500.0f, 60.0f });
    EXPECT_EQ (rig.processor.morphRegions[1], std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (rig.lines[2], "B  |  THE WHOLE SOUND");
    rig.doubleClick ({ 500.0f, 100.0f }); // empty C: nothing
    EXPECT_EQ (rig.lines.size(), 3);
}

TEST (MorphViewGestures, DragOutOfTheHybrid)
{
    MorphRig rig;
    rig.fillTones (2);
    rig.processor.hybrid = analysedTone (300.0, "rain 60 bell 40");

    // The folder cannot be made: the line is posted once per press, no drag starts.
    const auto folder = getMorphFolder();
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    for (int press = 0; press < 2; ++press)
    {
        rig.press ({ 850.0f, 350.0f });
        EXPECT_EQ (rig.view.gesture, ui::MorphView::Gesture::dragOut);
        rig.drag ({ 852.0f, 351.0f }); // not yet 3 px
        rig.drag ({ 860.0f, 350.0f });
        rig.drag ({ 880.0f, 350.0f });
        rig.release ({ 880.0f, 350.0f });
    }
    EXPECT_EQ (rig.lines, juce::StringArray ({ "DRAG  |  THE SOUND COULDN'T BE WRITTEN (Music / Halvicor / VELL BRISANCA / Amalgamas)",
                                               "DRAG  |  THE SOUND COULDN'T BE WRITTEN (Music / Halvicor / VELL BRISANCA / Amalgamas)" }));
    EXPECT_TRUE (rig.view.dragged.isEmpty());

    // Once it can be written, the file is handed to the drag.
    folder.deleteFile();
    rig.lines.clear();
    rig.press ({ 850.0f, 350.0f });
    rig.drag ({ 860.0f, 350.0f });
    rig.drag ({ 870.0f, 350.0f });
    rig.release ({ 870.0f, 350.0f });
    ASSERT_EQ (rig.view.dragged.size(), 1);
    EXPECT_TRUE (rig.view.dragged[0].existsAsFile());
    EXPECT_EQ (rig.lines, juce::StringArray ("DRAG  |  " + rig.view.dragged[0].getFileName().toUpperCase()));
}
