// What happens to a kept take: USE with undo, DEL to the trash (and what DEL
// refuses), REPLAY of a SHORE take's marks on the test's clock, RESET and a
// device restart while a take runs.
#include "engine/BrisancaEngine.h"
#include "shore/TakeFiles.h"
#include "tests/SmallDisk.h"
#include "tests/SoundFixtures.h"
#include "tests/TakeFixture.h"
#include "tests/TrashFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

using namespace vell::brisanca;
using vell::testkit::TakeFixture;
using vell::testkit::toneBetweenSilences;
using Source = VellBrisancaProcessor::TakeSource;

namespace
{
// The "Path" line of the trash info of the trashed file named `name`.
juce::String trashedPath (const juce::String& name)
{
    const auto lines = juce::StringArray::fromLines (homeTrashFolder().getChildFile ("info/" + name + ".trashinfo").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("Path="))
            return line.fromFirstOccurrenceOf ("Path=", false, false);
    return {};
}

// Keeps an INPUT take of 0.1 s as the timer would; the wall gets a sound first
// when `wallTaken`.
void keepInputTake (TakeFixture& f, bool wallTaken)
{
    if (wallTaken)
        f.p.placeRoot (testkit::makeTone (0.5, 48000.0), false);
    f.finishCapture (Source::input, toneBetweenSilences (100, 4800));
    f.p.tick();
    ASSERT_NE (f.p.lastTake, nullptr);
}

// A sound file of a stone, written into the test's HOME.
juce::File stoneFile (const juce::String& name, double hz)
{
    juce::AudioBuffer<float> b (1, 4800);
    for (int i = 0; i < 4800; ++i)
        b.setSample (0, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0)));
    return vell::testkit::writeSoundFile (vell::testkit::fixtureFolder ("stones").getChildFile (name), b, 48000.0);
}
} // namespace

TEST (TakeUse, UseLaysTheTakeIntoTheWallAsOneUndoStep)
{
    TakeFixture f;
    keepInputTake (f, true);
    const auto wall = f.p.root;
    const auto take = f.p.lastTake;
    f.p.takeMarks = { { 10, 2, "/x.wav" } };

    f.p.useTake();
    EXPECT_EQ (f.p.root, take);
    EXPECT_EQ (f.p.engine.root.load(), take.get());
    EXPECT_EQ (f.p.undoManager.getUndoDescription(), "New sound");
    EXPECT_EQ (f.lastStatus(), "TAKE  |  " + take->name.toUpperCase() + " IS THE SOUND IN THE WALL");

    // A second USE changes nothing but says it again.
    f.statuses.clear();
    f.p.useTake();
    EXPECT_EQ (f.statuses.size(), 1);
    ASSERT_TRUE (f.p.undoManager.undo());
    EXPECT_EQ (f.p.root, wall) << "one undo gives the wall back";
    EXPECT_EQ (f.p.lastTake, take) << "the take and its marks stay";
    ASSERT_EQ (f.p.takeMarks.size(), 1u);
    EXPECT_EQ (f.p.takeMarks[0].stone, 2);

    // Without a take nothing happens.
    TakeFixture empty;
    empty.p.useTake();
    EXPECT_EQ (empty.p.root, nullptr);
    EXPECT_TRUE (empty.statuses.isEmpty());
}

TEST (TakeUse, ResetThenUndoBringsTheTakeItsSourceAndMarksBack)
{
    TakeFixture f;
    f.p.recordingMarks = { { 0, 4, "/s.wav" } };
    f.finishCapture (Source::shore, toneBetweenSilences (100, 4800));
    f.p.tick();
    const auto take = f.p.lastTake;
    ASSERT_NE (take, nullptr);
    const int version = f.p.takeVersion;

    f.p.undoManager.beginNewTransaction ("RESET");
    f.p.clearSounds();
    EXPECT_EQ (f.p.lastTake, nullptr);
    EXPECT_TRUE (f.p.takeMarks.empty());
    EXPECT_GT (f.p.takeVersion, version);

    ASSERT_TRUE (f.p.undoManager.undo());
    EXPECT_EQ (f.p.lastTake, take);
    EXPECT_EQ (f.p.takeFrom, (int) Source::shore);
    ASSERT_EQ (f.p.takeMarks.size(), 1u);
    EXPECT_EQ (f.p.takeMarks[0].stone, 4);
}

TEST (TakeUse, ResetDuringARecordingTakeDiscardsIt)
{
    for (const int source : { (int) Source::input, (int) Source::out })
    {
        TakeFixture f;
        f.p.takeSource = source;
        f.p.toggleTake();
        f.feed (toneBetweenSilences (0, 9600));
        ASSERT_TRUE (f.p.takeRuns());

        f.p.undoManager.beginNewTransaction ("RESET");
        f.p.clearSounds();
        f.feed (std::vector<float> (1024, 0.0f)); // the audio thread ends the take
        f.p.tick();
        f.p.tick();

        EXPECT_FALSE (f.p.takeRuns());
        EXPECT_EQ (f.p.lastTake, nullptr) << source;
        EXPECT_EQ (f.p.root, nullptr) << "the emptied wall stays empty";
        EXPECT_EQ (f.p.engine.inputTakeState.load(), InputTakeState::idle);
        EXPECT_EQ (f.p.engine.outTakeState.load(), CaptureState::idle);

        // The next take reaches the keeper again (OUT recorded silence: nothing heard).
        f.p.toggleTake();
        f.feed (toneBetweenSilences (0, 9600));
        f.p.toggleTake();
        f.feed (std::vector<float> (1024, 0.0f));
        f.p.tick();
        if (source == Source::input)
            EXPECT_NE (f.p.lastTake, nullptr);
        else
            EXPECT_EQ (f.lastStatus(), "TAKE  |  NOTHING HEARD");
    }
}

TEST (TakeUse, ADeviceRestartDuringATakeKeepsWhatItRecorded)
{
    TakeFixture f;
    f.p.toggleTake();
    f.feed (toneBetweenSilences (0, 9600));
    ASSERT_EQ (f.p.engine.inputTakeState.load(), InputTakeState::recording);

    f.p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (f.p.engine.inputTakeState.load(), InputTakeState::idle);
    f.p.tick();

    ASSERT_NE (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.lastTake->sampleRate, 48000.0) << "kept at the rate it was recorded at";
    EXPECT_TRUE (f.lastStatus().startsWith ("TAKE INPUT  |  0.2 S")) << f.lastStatus();
}

TEST (TakeUse, DeleteMovesTheFileAndItsSideFileToTheTrash)
{
    TakeFixture f;
    vell::testkit::removeTrash();
    keepInputTake (f, false); // the take is the wall sound too
    const auto file = f.p.lastTake->file;
    const auto side = file.getSiblingFile (file.getFileName() + ".asd");
    side.replaceWithText ("side");
    const auto name = f.p.lastTake->name.toUpperCase();
    f.p.takeFrom = Source::out;

    // A saved take warns of nothing at SURE?: the Trash keeps it.
    EXPECT_FALSE (f.p.takeOnlyInMemory());
    f.statuses.clear();
    f.p.armDeleteTake();
    EXPECT_TRUE (f.statuses.isEmpty());

    // Refused while a take runs.
    f.p.toggleTake();
    EXPECT_FALSE (f.p.deleteTake());
    EXPECT_TRUE (file.existsAsFile());
    f.p.toggleTake();

    ASSERT_TRUE (f.p.deleteTake());
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (side.exists());
    const auto trashed = homeTrashFolder().getChildFile ("files");
    EXPECT_TRUE (trashed.getChildFile (file.getFileName()).existsAsFile());
    EXPECT_TRUE (trashed.getChildFile (side.getFileName()).existsAsFile());
    EXPECT_EQ (juce::URL::removeEscapeChars (trashedPath (file.getFileName())), file.getFullPathName());
    EXPECT_EQ (juce::URL::removeEscapeChars (trashedPath (side.getFileName())), side.getFullPathName());
    EXPECT_EQ (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.takeFrom, (int) Source::out) << "the source is left as it was";
    EXPECT_EQ (f.lastStatus(), "TAKE  |  " + name
                                   + " IN THE TRASH (FINDER CAN PUT IT BACK)   THE WALL KEEPS PLAYING IT UNTIL YOU CHANGE THE SOUND");
    EXPECT_FALSE (f.p.deleteTake()) << "no take, nothing to delete";
}

TEST (TakeUse, DeleteNeverMovesAFileOutsideTheTakesFolder)
{
    TakeFixture f;
    const auto elsewhere = stoneFile ("precious.wav", 330.0);
    takesFolder().createDirectory();
    stoneFile ("x.wav", 330.0).copyFileTo (productFolder().getChildFile ("precious.wav"));
    const auto traversal = takesFolder().getFullPathName() + "/../precious.wav";

    for (const auto& path : { elsewhere.getFullPathName(), traversal })
    {
        f.p.lastTake = loadRoot (juce::File (path));
        ASSERT_NE (f.p.lastTake, nullptr);
        ASSERT_TRUE (f.p.deleteTake());
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
        EXPECT_EQ (f.p.lastTake, nullptr) << "the take is forgotten, the file stays";
        EXPECT_TRUE (f.lastStatus().contains ("NOT IN THE TAKES FOLDER")) << f.lastStatus();
    }

    // A folder inside Takes that is a link to somewhere else: the file through
    // it is not the user's take, whatever its path says.
    const auto linked = takesFolder().getChildFile ("linked");
    std::filesystem::create_symlink (elsewhere.getParentDirectory().getFullPathName().toStdString(),
                                     linked.getFullPathName().toStdString());
    const auto throughLink = linked.getChildFile ("precious.wav");
    f.p.lastTake = loadRoot (throughLink);
    ASSERT_NE (f.p.lastTake, nullptr);
    ASSERT_TRUE (f.p.deleteTake());
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_TRUE (f.lastStatus().contains ("NOT IN THE TAKES FOLDER")) << f.lastStatus();

    struct Case
    {
        juce::String path;
        bool inside;
    };
    const auto takes = takesFolder().getFullPathName();
    takesFolder().getChildFile ("INPUT 2026-01-01 000000.wav").replaceWithText ("take");
    takesFolder().getChildFile ("sub/x.wav").create();
    const Case cases[] = {
        { takes + "/INPUT 2026-01-01 000000.wav", true },
        { takes + "/sub/x.wav", true },
        { takes + "/missing.wav", false },
        { throughLink.getFullPathName(), false },
        { takes, false },
        { takes + "/../x.wav", false },
        { takes + "/./x.wav", false },
        { "INPUT 2026-01-01 000000.wav", false }, // relative
        { "Takes/x.wav", false },
        { "~/Music/Halvicor/VELL BRISANCA/Takes/x.wav", false },
        { "/tmp/x.wav", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (liesInFolder (c.path, takesFolder()), c.inside) << c.path;
}

TEST (TakeUse, DeleteFailuresAndVanishedFiles)
{
    // No Trash can be made: refused, the take and its file stay.
    TakeFixture f;
    vell::testkit::blockTrash();
    keepInputTake (f, true);
    const auto file = f.p.lastTake->file;
    const auto name = f.p.lastTake->name.toUpperCase();
    EXPECT_FALSE (f.p.deleteTake());
    EXPECT_EQ (f.lastStatus(), "TAKE  |  COULDN'T MOVE " + name + " TO THE TRASH");
    EXPECT_NE (f.p.lastTake, nullptr);
    EXPECT_TRUE (file.existsAsFile());

    // A file removed behind the program's back: only memory holds the take now.
    file.deleteFile();
    EXPECT_TRUE (f.p.deleteTake());
    EXPECT_EQ (f.p.lastTake, nullptr);
    EXPECT_EQ (f.lastStatus(), "TAKE  |  " + name + " DELETED: IT WAS NOT SAVED, NOTHING CAN PUT IT BACK");
    vell::testkit::removeTrash();
}

TEST (TakeUse, DeletingATakeNoFileHoldsNeverPromisesTheTrash)
{
    // The Takes folder cannot be written: a file stands in its place, or it
    // lies on a disk with room for little more than a header.
    vell::testkit::SmallDisk disk ("full-takes", 4);
    ASSERT_TRUE (disk.mounted) << disk.why;
    const std::function<void()> unwritable[] = {
        [] { takesFolder().replaceWithText ("a file where the folder should be"); },
        [&]
        {
            std::filesystem::create_directory_symlink (disk.folder.getFullPathName().toStdString(),
                                                       takesFolder().getFullPathName().toStdString());
        },
    };
    for (const auto& makeUnwritable : unwritable)
    {
        for (const bool wallTaken : { true, false })
        {
            vell::testkit::removeTrash();
            takesFolder().deleteRecursively();
            takesFolder().getParentDirectory().createDirectory();
            makeUnwritable();

            TakeFixture f;
            keepInputTake (f, wallTaken);
            ASSERT_EQ (f.p.lastTake->file, juce::File());
            ASSERT_TRUE (f.lastStatus().endsWith ("(NOT SAVED: THE TAKES FOLDER CAN'T BE WRITTEN)")) << f.lastStatus();
            EXPECT_TRUE (f.p.takeOnlyInMemory());

            // SURE? warns that the second press loses it.
            f.statuses.clear();
            f.p.armDeleteTake();
            EXPECT_EQ (f.lastStatus(), "TAKE  |  INPUT IS NOT SAVED: DEL AGAIN LOSES IT, NOTHING CAN PUT IT BACK");
            EXPECT_NE (f.p.lastTake, nullptr);

            ASSERT_TRUE (f.p.deleteTake());
            EXPECT_EQ (f.p.lastTake, nullptr);
            EXPECT_EQ (f.lastStatus(), "TAKE  |  INPUT DELETED: IT WAS NOT SAVED, NOTHING CAN PUT IT BACK"
                                           + juce::String (wallTaken ? "" : "   THE WALL KEEPS PLAYING IT UNTIL YOU CHANGE THE SOUND"));
            for (const auto& status : f.statuses)
                EXPECT_FALSE (status.contains ("TRASH")) << status;
            EXPECT_FALSE (homeTrashFolder().exists()) << "nothing went to the Trash";
        }
    }
    takesFolder().deleteFile();
}

TEST (TakeUse, DeleteToATrashOnAnotherDiskKeepsTheTakeUnlessItsCopyIsWhole)
{
    // A Trash on a disk too small for the take: refused, nothing lost.
    {
        vell::testkit::SmallDisk disk ("tiny-data", 16);
        if (! disk.mounted)
            GTEST_SKIP() << disk.why;
        setenv ("XDG_DATA_HOME", disk.folder.getFullPathName().toRawUTF8(), 1);

        TakeFixture f;
        keepInputTake (f, true);
        const auto file = f.p.lastTake->file;
        juce::MemoryBlock before, after;
        ASSERT_TRUE (file.loadFileAsData (before));
        ASSERT_GT (before.getSize(), 16u * 1024u);

        EXPECT_FALSE (f.p.deleteTake());
        EXPECT_EQ (f.lastStatus(), "TAKE  |  COULDN'T MOVE " + f.p.lastTake->name.toUpperCase() + " TO THE TRASH");
        EXPECT_NE (f.p.lastTake, nullptr);
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (homeTrashFolder().getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (homeTrashFolder().getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // A side file that is a link to an endless device or a FIFO is left
    // where it is; the take goes, at once.
    for (const char* kind : { "device", "fifo" })
    {
        vell::testkit::SmallDisk disk ("roomy-data", 1024);
        ASSERT_TRUE (disk.mounted) << disk.why;
        setenv ("XDG_DATA_HOME", disk.folder.getFullPathName().toRawUTF8(), 1);

        TakeFixture f;
        keepInputTake (f, true);
        const auto file = f.p.lastTake->file;
        const auto side = file.getSiblingFile (file.getFileName() + ".asd").getFullPathName().toStdString();
        if (juce::String (kind) == "device")
            std::filesystem::create_symlink ("/dev/zero", side);
        else
            ASSERT_EQ (::mkfifo (side.c_str(), 0600), 0);

        EXPECT_TRUE (f.p.deleteTake()) << kind;
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (homeTrashFolder().getChildFile ("files").getChildFile (file.getFileName()).existsAsFile());
        EXPECT_TRUE (std::filesystem::is_symlink (side) || std::filesystem::is_fifo (side)) << kind << " stays";
        EXPECT_EQ (homeTrashFolder().getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        std::filesystem::remove (side);
    }
}

TEST (TakeUse, ReplayAuditionsTheMarksAtTheirTimesAndEndsAfterTheTakeLength)
{
    TakeFixture f;
    const auto a = stoneFile ("a.wav", 220.0);
    const auto b = stoneFile ("b.wav", 330.0);
    auto take = testkit::makeTone (1.0, 48000.0); // 48000 samples: one second
    f.p.lastTake = take;
    f.p.takeFrom = Source::shore;
    f.p.takeMarks = { { 0, 0, a.getFullPathName() },
                      { 12000, 5, "/no/such/stone.wav" },
                      { 24000, 1, b.getFullPathName() },
                      { 48000, 0, a.getFullPathName() } };

    // Not a SHORE take, or no marks: REPLAY does nothing.
    f.p.takeFrom = Source::input;
    f.p.toggleReplay();
    EXPECT_FALSE (f.p.retracing);
    f.p.takeFrom = Source::shore;

    // A SHORE take records meanwhile, so the replayed stones are marked again.
    f.p.takeSource = Source::shore;
    f.p.toggleTake();
    f.p.engine.shoreTakeWritten.store (700);

    f.p.toggleReplay();
    ASSERT_TRUE (f.p.retracing);
    f.p.tick (0);
    EXPECT_FALSE (f.p.engine.shoreTakePaused.load()) << "the recording take hears the replay";
    ASSERT_NE (f.p.preview, nullptr);
    EXPECT_EQ (f.p.preview->file, a);
    EXPECT_EQ (f.p.retraceIndex, 1u);

    f.p.tick (499); // 0.499 s: the missing stone (at 0.25 s) is passed over, b not yet due
    EXPECT_EQ (f.p.retraceIndex, 2u);
    EXPECT_EQ (f.p.preview->file, a);
    f.p.tick (1);
    EXPECT_EQ (f.p.preview->file, b);

    f.p.tick (500); // exactly one take length: the last mark is due, REPLAY still on
    EXPECT_EQ (f.p.retraceIndex, 4u);
    EXPECT_EQ (f.p.preview->file, a);
    EXPECT_TRUE (f.p.retracing);
    f.p.tick (33);
    EXPECT_FALSE (f.p.retracing);
    EXPECT_TRUE (f.p.engine.shoreTakePaused.load());

    ASSERT_EQ (f.p.recordingMarks.size(), 3u);
    EXPECT_EQ (f.p.recordingMarks[0].sample, 700);
    EXPECT_EQ (f.p.recordingMarks[1].stone, 1);
    EXPECT_EQ (f.p.recordingMarks[2].file, a.getFullPathName());

    // Turned off by hand it stops the audition.
    f.p.toggleReplay();
    ASSERT_TRUE (f.p.retracing);
    f.p.engine.shoreTakePaused.store (false);
    f.p.toggleReplay();
    EXPECT_FALSE (f.p.retracing);
    EXPECT_EQ (f.p.engine.previewPending.load(), nullptr);
    EXPECT_TRUE (f.p.engine.previewTrigger.load());
    EXPECT_TRUE (f.p.engine.shoreTakePaused.load());
}

TEST (TakeUse, ReplayEndsOneTakeLengthAfterItBeganEvenWithMarksLeft)
{
    TakeFixture f;
    f.p.lastTake = testkit::makeTone (0.5, 48000.0);
    f.p.takeFrom = Source::shore;
    f.p.takeMarks = { { 0, 0, "/gone.wav" }, { 1000000, 0, "/late.wav" } };
    f.p.toggleReplay();
    f.p.tick (501);
    EXPECT_FALSE (f.p.retracing);
    EXPECT_EQ (f.p.retraceIndex, 1u);
}
