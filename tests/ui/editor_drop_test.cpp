// Sounds dropped on the editor, chosen in the root chooser, and the take
// dragged out of the window.

#include "tests/EditorTestKit.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// A tenth of a second at 44.1 kHz in one channel, at half of full scale so that writing it with 16
// bits doesn't clip.
juce::AudioBuffer<float> tone()
{
    juce::AudioBuffer<float> buffer (1, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    return buffer;
}

juce::File writeAiff (const juce::File& file)
{
    // JUCE's output stream opens an existing file at its end, so an old file would be added to and
    // not replaced.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::AiffAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    // The writer owns the stream once it is created, so the unique_ptr has to let go or the stream
    // would be deleted twice. The file is completed when the writer is destroyed on return.
    stream.release();
    const auto buffer = tone();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& description, juce::Component& source)
{
    return { description, &source, {} };
}
} // namespace

TEST (EditorDrop, InterestedOnlyInSoundFiles)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // One sound among the files is enough. The last extension decides, in either case: loop.WAV
    // counts, a.wav.txt doesn't, and a file merely called wav has no extension at all.
    const std::pair<juce::StringArray, bool> cases[] {
        { {}, false },
        { { "/x/notes.txt", "/x/cover.png" }, false },
        { { "/x/notes.txt", "/x/loop.WAV" }, true },
        { { "/x/a.aif" }, true },           { { "/x/a.aiff" }, true }, { { "/x/a.flac" }, true },
        { { "/x/a.ogg" }, true },           { { "/x/a.mp3" }, true },  { { "/x/a.m4a" }, true },
        { { "/x/a.caf" }, true },           { { "/x/wav" }, false },   { { "/x/a.wav.txt" }, false },
    };
    for (const auto& [files, interested] : cases)
        EXPECT_EQ (e.isInterestedInFileDrag (files), interested) << files.joinIntoString (" ");
}

TEST (EditorDrop, OnlyTheFirstSoundIsTriedAndAFailureChangesNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto folder = fixtureFolder ("drop");
    const auto notes = folder.getChildFile ("notes.txt");
    notes.replaceWithText ("hello");
    const auto bad = folder.getChildFile ("bad.wav");
    bad.replaceWithText ("not a sound");
    const auto good = writeSoundFile (folder.getChildFile ("good.wav"), tone(), 44100.0);

    // Enters first so that the hover flag is set and the drop has something to clear.
    e.fileDragEnter ({ good.getFullPathName() }, 0, 0);
    // The text file is passed over by its extension. bad.wav is the first that looks like a sound,
    // and its failure ends the drop without a root or an undo step, though a readable file
    // follows.
    e.filesDropped ({ notes.getFullPathName(), bad.getFullPathName(), good.getFullPathName() }, 3, 4);
    EXPECT_FALSE (e.fileDragOver);
    EXPECT_EQ (e.status, "CAN'T READ  |  bad.wav");
    EXPECT_EQ (rig.processor.root, nullptr) << "good.wav is never tried";
    EXPECT_FALSE (rig.processor.undoManager.canUndo());

    // The upper-case extension and the spaces are deliberate: the status shows the name without
    // its extension, in capitals.
    const auto rain = writeAiff (folder.getChildFile ("rain on tin.AIF"));
    e.filesDropped ({ rain.getFullPathName() }, 0, 0);
    EXPECT_EQ (e.status, "SOUND  |  RAIN ON TIN");
    ASSERT_NE (rig.processor.root, nullptr);
    EXPECT_EQ (rig.processor.root->file, rain);

    // A known text in the status tells a drop that was ignored from one that reported something.
    e.setStatus ("BEFORE");
    e.filesDropped ({ notes.getFullPathName() }, 0, 0);
    EXPECT_EQ (e.status, "BEFORE") << "text only: nothing happens";
}

TEST (EditorDrop, ChooserResultActsAsADrop)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto folder = fixtureFolder ("chooser");
    const auto good = writeSoundFile (folder.getChildFile ("Good Sound.wav"), tone(), 44100.0);

    // A folder, a file that doesn't exist and an empty result, as from a cancelled chooser, are
    // all ignored without a message, unlike an unreadable sound, which a drop reports.
    e.rootChosen (folder);
    e.rootChosen (folder.getChildFile ("missing.wav"));
    e.rootChosen ({});
    EXPECT_TRUE (e.status.isEmpty());
    EXPECT_EQ (rig.processor.root, nullptr);

    e.rootChosen (good);
    EXPECT_EQ (e.status, "SOUND  |  GOOD SOUND");
    EXPECT_NE (rig.processor.root, nullptr);
}

TEST (EditorDrop, TheTakeLeavesTheWindowAsACopyOfItsFile)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto folder = fixtureFolder ("takes");
    const auto file = writeSoundFile (folder.getChildFile ("take.wav"), tone(), 44100.0);
    auto take = std::make_shared<RootSample>();
    take->file = file;
    rig.processor.lastTake = take;

    juce::StringArray files;
    // Starts true so that the false checked below must have been written by the call. The drag has
    // to be a copy, since a move would let the receiver take the file away from the processor.
    bool canMove = true;
    EXPECT_TRUE (e.shouldDropFilesWhenDraggedExternally (dragOf ("take", e.takeBar), files, canMove));
    EXPECT_EQ (files, juce::StringArray { file.getFullPathName() });
    EXPECT_FALSE (canMove);

    files.clear();
    // The description decides which drags may leave: the same source component under another
    // description offers no file.
    EXPECT_FALSE (e.shouldDropFilesWhenDraggedExternally (dragOf ("hybrid", e.takeBar), files, canMove));
    EXPECT_TRUE (files.isEmpty());

    // The processor still holds the take here but its file is gone; after that there is no take at
    // all. Both must refuse and leave the list empty.
    file.deleteFile();
    EXPECT_FALSE (e.shouldDropFilesWhenDraggedExternally (dragOf ("take", e.takeBar), files, canMove));
    rig.processor.lastTake = nullptr;
    EXPECT_FALSE (e.shouldDropFilesWhenDraggedExternally (dragOf ("take", e.takeBar), files, canMove));
    EXPECT_TRUE (files.isEmpty());
}

TEST (EditorDrop, TheEndOfADragHidesTheTakeBarOnAmalgama)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.showLeft (VellBrisancaEditor::LeftView::amalgama);
    e.takeBar.setVisible (true); // as while the take was dragged
    // The call only posts the work, so the bar is still visible right after it. The bar is the
    // drag's source, and it changes once the messages have run.
    e.dragOperationEnded (dragOf ("take", e.takeBar));
    EXPECT_TRUE (e.takeBar.isVisible()) << "only after the drag is finished";
    pumpMessages();
    EXPECT_FALSE (e.takeBar.isVisible());

    // The counterpart: on the wall the bar belongs to the view, so the same end of a drag must
    // leave it visible.
    e.showLeft (VellBrisancaEditor::LeftView::wall);
    e.dragOperationEnded (dragOf ("take", e.takeBar));
    pumpMessages();
    EXPECT_TRUE (e.takeBar.isVisible());
}
