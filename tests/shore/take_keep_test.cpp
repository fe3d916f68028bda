// Starting, collecting, trimming and keeping takes: status lines, the file in
// the Takes folder and its 24-bit contents, the take's name and marks.
#include "engine/BrisancaEngine.h"
#include "shore/TakeFiles.h"
#include "tests/SoundFixtures.h"
#include "tests/TakeFixture.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>
#include <regex>

using namespace vell::brisanca;
using vell::testkit::TakeFixture;
using vell::testkit::toneBetweenSilences;
using Source = VellBrisancaProcessor::TakeSource;

namespace
{
// Takes the plain value, such as a choice index or a mix of 0.4, and maps it to the 0 to 1 range
// that setValueNotifyingHost expects. Passing the plain value straight through would set a
// different choice.
void setParam (VellBrisancaProcessor& p, int index, float plain)
{
    auto* param = p.params[(size_t) index];
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// Gives the caller a reader that owns its stream, or null when the data can't be read as a WAV.
// The stream is released into createReaderFor, and the true argument has it deleted there if
// opening fails, so nobody else may delete it.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

// Drives a take through the real sequence: toggleTake arms it, feed runs the audio, a second
// toggleTake asks for the end and tick collects the result. The expected length is worked out from
// the signal, so the check doesn't depend on where the tone crosses zero.
TEST (TakeKeep, AnInputTakeIsRecordedTrimmedWrittenAsA24BitWavAndLaidIntoTheEmptyWall)
{
    TakeFixture f;
    f.p.toggleTake();
    EXPECT_EQ (f.lastStatus(), "TAKE INPUT  |  LISTENING: IT STARTS WHEN SOUND ARRIVES, TAKE AGAIN TO END");

    const auto signal = toneBetweenSilences (4800, 24000);
    f.feed (signal);
    f.p.toggleTake(); // stop: the audio thread ends it on the next block
    // The stop is only a request until another block is processed, so one block of silence has to
    // follow before tick can find a finished take.
    f.feed (std::vector<float> (512, 0.0f));
    f.p.tick();

    ASSERT_NE (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.takeFrom, (int) Source::input);
    EXPECT_EQ (f.p.root, f.p.lastTake) << "an INPUT take fills an empty wall";
    EXPECT_EQ (f.p.undoManager.getUndoDescription(), "New sound");

    const auto file = f.p.lastTake->file;
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), takesFolder());
    // The name is the source tag, the date and a six-digit time. A fresh take has no _2 suffix, so
    // the pattern leaves none.
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), std::regex (R"(INPUT \d{4}-\d{2}-\d{2} \d{6}\.wav)")))
        << file.getFileName();
    EXPECT_EQ (f.p.lastTake->name, file.getFileNameWithoutExtension());

    // The sounding part only: from the first to the last sample above 1e-4.
    int first = 0, last = (int) signal.size() - 1;
    // Uses the same 1e-4 threshold on the fed signal as the trimming is expected to use. Both
    // loops rely on the signal having a tone in it; a silent one would run past the ends.
    while (std::abs (signal[(size_t) first]) <= 1.0e-4f)
        ++first;
    while (std::abs (signal[(size_t) last]) <= 1.0e-4f)
        --last;
    const int length = last - first + 1;

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // Must stop the test on a mismatch, since the sample comparison below reads exactly this many
    // samples.
    ASSERT_EQ (reader->lengthInSamples, length);
    juce::AudioBuffer<float> back (2, length);
    reader->read (&back, 0, length, 0, true, true);
    // Both channels must match the single fed signal. The tolerance is 2^-23, one step of a 24-bit
    // sample, so only the rounding of the file format is forgiven.
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (back.getSample (ch, i), signal[(size_t) (first + i)], 1.0 / 8388608.0) << i;

    EXPECT_EQ (f.lastStatus(), "TAKE INPUT  |  " + juce::String (length / 48000.0, 1) + " S, NOW THE SOUND IN THE WALL: PLAY THE KEYS");
}

// At 48000 Hz, 50 ms is 2400 samples, so 1440 of tone is dropped and 2880 is kept. A take with
// bars skips both the length check and the trimming, because cutting its silence would break its
// fit to the bar grid.
TEST (TakeKeep, FreeAndShoreTakesNeed50MsOfSoundSyncedTakesAreKeptWhole)
{
    struct Case
    {
        int source;
        int bars;
        int loud;          // samples of tone between 1000 samples of silence either side
        bool kept;
        int keptLength;    // samples
        const char* status; // the whole status line, or its start for a kept take
    };
    // The kept lengths follow from 1000 samples of silence on each side. Free: 2880 of tone loses
    // its zero first sample, giving 2879. Synced: 1000 + 1440 + 1000 = 3440, shown as 0.1 S, and
    // 1000 + 0 + 1000 = 2000, which is 0.04 s and shows as 0.0 S.
    const Case cases[] = {
        { Source::input, 0, 1440, false, 0, "TAKE  |  NOTHING HEARD" },                                    // 30 ms
        { Source::input, 0, 2880, true, 2879, "TAKE INPUT  |  0.1 S, NOW THE SOUND IN THE WALL" },         // 60 ms, trimmed
        { Source::shore, 0, 1440, false, 0, "TAKE  |  NOTHING HEARD: DRAG ACROSS THE STONES WHILE TAKE IS ON" },
        { Source::out, 0, 1440, false, 0, "TAKE  |  NOTHING HEARD" },
        { Source::out, 2, 0, true, 2000, "TAKE OUT 2 BARS 97.5 BPM  |  0.0 S   (USE = INTO THE WALL" }, // silence, whole
        { Source::input, 1, 1440, true, 3440, "TAKE INPUT 1 BAR 97.5 BPM  |  0.1 S, NOW THE SOUND IN THE WALL" },
    };

    for (const auto& c : cases)
    {
        TakeFixture f;
        // finishCapture stands in for a take that toggleTake would have started, so the bars and
        // tempo that toggleTake normally sets are put in by hand before the take is collected.
        f.p.takeBars = c.bars;
        f.p.takeBpm = 97.5;
        f.finishCapture (c.source, toneBetweenSilences (1000, c.loud));
        f.p.tick();

        SCOPED_TRACE (c.status);
        ASSERT_EQ (f.statuses.size(), 1);
        EXPECT_TRUE (f.lastStatus().startsWith (c.status)) << f.lastStatus();
        EXPECT_EQ (f.p.lastTake != nullptr, c.kept);
        if (c.kept)
        {
            EXPECT_EQ ((int) f.p.lastTake->samples.size(), c.keptLength);
            // Each case starts with an empty wall. INPUT and SHORE takes fill it, while an OUT
            // take is only held in lastTake.
            EXPECT_EQ (f.p.root == f.p.lastTake, c.source != Source::out) << "OUT takes stay out of the wall";
            // Cuts the tag out of the expected status: "TAKE OUT 2 BARS 97.5 BPM  |  0.0 S" gives
            // "OUT 2 BARS 97.5 BPM", which the name must begin with before its date and time.
            EXPECT_TRUE (f.p.lastTake->name.startsWith (juce::String (c.status).fromFirstOccurrenceOf ("TAKE ", false, false)
                                                             .upToFirstOccurrenceOf ("  |", false, false)));
        }
        // Dropped or kept, collecting has to return every capture to idle, whichever source was
        // used.
        EXPECT_EQ (f.p.engine.inputTakeState.load(), InputTakeState::idle);
        EXPECT_EQ (f.p.engine.outTakeState.load(), CaptureState::idle);
        EXPECT_EQ (f.p.engine.shoreTakeState.load(), CaptureState::idle);
    }
}

TEST (TakeKeep, AShoreTakeKeepsItsMarksMovedToTheKeptPartAndNeverTwice)
{
    TakeFixture f;
    // With a sound already in the wall, the take stays out of it and the status line offers USE
    // instead.
    f.p.placeRoot (testkit::makeTone (0.5, 48000.0), false);
    // Six marks with two exact duplicates, placed before, inside and after the kept part. Stone 1
    // appears again at 5500 and must survive, since only repeats of the same mark are dropped.
    f.p.recordingMarks = { { 100, 1, "/a.wav" }, { 100, 1, "/a.wav" }, { 5000, 2, "/b.wav" },
                           { 5000, 2, "/b.wav" }, { 5500, 1, "/a.wav" }, { 90000, 3, "/c.wav" } };
    f.finishCapture (Source::shore, toneBetweenSilences (2000, 9600));
    f.p.tick();

    ASSERT_NE (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.takeFrom, (int) Source::shore);
    EXPECT_NE (f.p.root, f.p.lastTake) << "a wall with a sound keeps it";
    EXPECT_TRUE (f.p.recordingMarks.empty());

    const int length = (int) f.p.lastTake->samples.size();
    ASSERT_EQ (f.p.takeMarks.size(), 4u);
    // 2000 samples of silence plus the zero sample are trimmed, so marks shift by 2001: 5000
    // becomes 2999 and 5500 becomes 3499.
    const int start = 2001; // the tone's first sample is 0
    EXPECT_EQ (f.p.takeMarks[0].sample, 0) << "a mark before the kept part moves to its start";
    EXPECT_EQ (f.p.takeMarks[1].sample, 5000 - start);
    EXPECT_EQ (f.p.takeMarks[1].stone, 2);
    EXPECT_EQ (f.p.takeMarks[2].sample, 5500 - start);
    EXPECT_EQ (f.p.takeMarks[3].sample, length) << "and one after it to its end";
    EXPECT_EQ (f.p.takeMarks[3].file, "/c.wav");
    // The count in the line is the number of marks left, not of different stones: stone 1 is
    // counted twice here.
    EXPECT_TRUE (f.lastStatus().startsWith ("TAKE SHORE  |  0.2 S FROM 4 STONES   (USE = INTO THE WALL")) << f.lastStatus();
}

// For each source and sync setting, checks the status line against the state the engine is left
// in. The bars choice is an index, so 0, 2 and 4 stand for 1, 4 and 16 bars, and engineBars is 0
// when the take runs freely. SHORE stays free even with sync on.
TEST (TakeKeep, TakeStartsSayWhatTheyRecordAndSetTheEngineUp)
{
    struct Case
    {
        int source;
        int sync, bars; // TAKE SYNC and TAKE BARS choices
        float vocoder;
        int engineBars;
        const char* status;
    };
    const Case cases[] = {
        { Source::input, 0, 2, 0.0f, 0, "TAKE INPUT  |  LISTENING: IT STARTS WHEN SOUND ARRIVES, TAKE AGAIN TO END" },
        { Source::input, 1, 0, 0.0f, 1, "TAKE INPUT  |  1 BAR FROM THE NEXT BAR LINE (PRESS PLAY IN THE DAW; STANDALONE: AT ONCE)" },
        { Source::input, 1, 4, 0.0f, 16, "TAKE INPUT  |  16 BARS FROM THE NEXT BAR LINE (PRESS PLAY IN THE DAW; STANDALONE: AT ONCE)" },
        { Source::shore, 1, 2, 0.0f, 0, "TAKE SHORE  |  DRAG ACROSS THE SHORE: EVERY STONE YOU CROSS IS LAID DOWN. TAKE AGAIN TO END" },
        { Source::out, 0, 2, 0.0f, 0, "TAKE OUT  |  RECORDING WHAT COMES OUT, TAKE AGAIN TO END" },
        { Source::out, 0, 2, 0.4f, 0, "TAKE OUT  |  RECORDING THE VOCODER, TAKE AGAIN TO END" },
        { Source::out, 1, 2, 0.4f, 4, "TAKE OUT  |  4 BARS OF WHAT COMES OUT, FROM THE NEXT BAR LINE" },
    };

    for (const auto& c : cases)
    {
        TakeFixture f;
        SCOPED_TRACE (c.status);
        setParam (f.p, P::take_sync, (float) c.sync);
        setParam (f.p, P::take_bars, (float) c.bars);
        setParam (f.p, P::voc_mix, c.vocoder);
        // A tempo above the range on purpose: the take must hold 400, not 500.
        f.p.engine.tempo.store (500.0f);
        f.p.takeSource = c.source;
        // A mark left from an earlier take, which a new SHORE take has to clear so that it isn't
        // counted among its own.
        f.p.recordingMarks = { { 1, 1, "/old.wav" } };

        f.p.toggleTake();
        EXPECT_EQ (f.lastStatus(), c.status);
        EXPECT_TRUE (f.p.takeRuns());
        EXPECT_EQ (f.p.takeBars, c.engineBars);
        EXPECT_EQ (f.p.takeBpm, 400.0);

        const auto& e = f.p.engine;
        if (c.source == Source::input)
        {
            EXPECT_EQ (e.inputTakeState.load(), InputTakeState::armed);
            EXPECT_EQ (e.inputTakeBars.load(), c.engineBars);
            // A free INPUT take waits for sound, while one with bars waits for the bar line, so
            // exactly one of the two conditions applies.
            EXPECT_EQ (e.inputTakeWaitsForSound, c.engineBars == 0);
        }
        else if (c.source == Source::shore)
        {
            EXPECT_EQ (e.shoreTakeState.load(), CaptureState::recording);
            EXPECT_TRUE (e.shoreTakePaused.load());
            EXPECT_TRUE (f.p.recordingMarks.empty());
        }
        else
        {
            EXPECT_EQ (e.outTakeState.load(), CaptureState::recording);
            EXPECT_EQ (e.outTakeBars.load(), c.engineBars);
            // A free OUT take counts as started at once. One with bars is already in the recording
            // state but not started until its bar line, and until then its target is the whole
            // buffer.
            EXPECT_EQ (e.outTakeStarted, c.engineBars == 0);
            EXPECT_EQ (e.outTakeTarget, e.outTake.getNumSamples());
        }

        // TAKE again stops it without a word.
        const int said = f.statuses.size();
        f.p.toggleTake();
        EXPECT_EQ (f.statuses.size(), said);
    }
}

// The finished capture is left without a tick, so toggleTake itself must collect it before arming.
// Otherwise the new take would replace audio that nobody had kept.
TEST (TakeKeep, AFinishedTakeNotYetCollectedIsKeptBeforeTheNextStarts)
{
    TakeFixture f;
    f.finishCapture (Source::input, toneBetweenSilences (100, 4800));
    f.p.toggleTake();

    ASSERT_NE (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.engine.inputTakeState.load(), InputTakeState::armed);
}

TEST (TakeKeep, TakeNamesCarryTagAndTimeAndNeverOverwrite)
{
    struct TagCase
    {
        const char* label;
        int bars;
        double bpm;
        const char* tag;
    };
    // No bars means no tempo in the tag, one bar is singular, and a whole tempo is written without
    // decimals.
    const TagCase tags[] = {
        { "INPUT", 0, 120.0, "INPUT" },
        { "INPUT", 4, 120.0, "INPUT 4 BARS 120 BPM" },
        { "OUT", 1, 97.5, "OUT 1 BAR 97.5 BPM" },
        { "VOCODER", 16, 400.0, "VOCODER 16 BARS 400 BPM" },
    };
    for (const auto& t : tags)
        EXPECT_EQ (takeTag (t.label, t.bars, t.bpm), t.tag);

    const auto folder = vell::testkit::fixtureFolder ("takes");
    // juce::Time counts months from 0, so 2 is March and the name carries 03.
    const juce::Time when (2026, 2, 9, 7, 5, 3, 0, false); // 9 March 2026, 07:05:03 local
    EXPECT_EQ (takeFileName ("INPUT", when, 1), "INPUT 2026-03-09 070503.wav");
    EXPECT_EQ (takeFileName ("INPUT", when, 2), "INPUT 2026-03-09 070503_2.wav");

    // A name held by a file, or by a link (even one naming nothing), passes to
    // the next; nothing is replaced and nothing is written through the link.
    const auto outside = vell::testkit::fixtureFolder ("not-takes");
    folder.getChildFile (takeFileName ("INPUT", when, 1)).replaceWithText ("an older take");
    // A check that follows links sees a dangling one as a free name, and writing there would
    // create target.wav in the other folder. The link itself has to count as taken.
    std::filesystem::create_symlink (outside.getChildFile ("target.wav").getFullPathName().toStdString(),
                                     folder.getChildFile (takeFileName ("INPUT", when, 2)).getFullPathName().toStdString());
    juce::AudioBuffer<float> take (2, 4800);
    for (int i = 0; i < take.getNumSamples(); ++i)
        take.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));
    // The plain name and _2 are taken, so this lands on _3, and the second write with the same
    // time goes on to _4.
    const auto written = writeTakeFile (take, 48000.0, folder, "INPUT", when);
    EXPECT_EQ (written.getFileName(), "INPUT 2026-03-09 070503_3.wav");
    EXPECT_FALSE (written.isSymbolicLink());
    EXPECT_NE (loadRoot (written), nullptr);
    EXPECT_EQ (folder.getChildFile (takeFileName ("INPUT", when, 1)).loadFileAsString(), "an older take");
    EXPECT_FALSE (outside.getChildFile ("target.wav").exists());
    EXPECT_EQ (writeTakeFile (take, 48000.0, folder, "INPUT", when).getFileName(), "INPUT 2026-03-09 070503_4.wav");
}

// Losing the file must not lose the audio: the take stays in memory with an empty file and the
// bare tag as its name, as there is no file name to take it from.
TEST (TakeKeep, ATakeThatCannotBeWrittenIsStillKeptAndSaysSo)
{
    TakeFixture f;
    f.p.placeRoot (testkit::makeTone (0.5, 48000.0), false);
    takesFolder().deleteRecursively(); // the test's own HOME
    takesFolder().getParentDirectory().createDirectory();
    // A plain file at the folder's path keeps the folder from being created, which makes the write
    // fail without touching permissions.
    takesFolder().replaceWithText ("a file where the folder should be");

    f.finishCapture (Source::input, toneBetweenSilences (100, 4800));
    f.p.tick();

    ASSERT_NE (f.p.lastTake, nullptr);
    EXPECT_EQ (f.p.lastTake->file, juce::File());
    EXPECT_EQ (f.p.lastTake->name, "INPUT");
    EXPECT_EQ (f.lastStatus(), "TAKE INPUT  |  0.1 S   (NOT SAVED: THE TAKES FOLDER CAN'T BE WRITTEN)");
    // Clears the blocking file so that later tests can create the folder again.
    takesFolder().deleteFile();
}

TEST (TakeKeep, ATakeIntoAnEmptyWallThatCannotBeWrittenSaysItIsNotSaved)
{
    // The wall plays it, but no file holds it: a saved project would lose it.
    const struct
    {
        int source;
        juce::String status;
    } cases[] = {
        { Source::input, "TAKE INPUT  |  0.1 S, NOW THE SOUND IN THE WALL: PLAY THE KEYS   (NOT SAVED: THE TAKES FOLDER CAN'T BE WRITTEN)" },
        { Source::shore, "TAKE SHORE  |  0.1 S, NOW THE SOUND IN THE WALL: PLAY THE KEYS   (NOT SAVED: THE TAKES FOLDER CAN'T BE WRITTEN)" },
    };
    // Only INPUT and SHORE are tried, as OUT takes don't enter the wall. Without placeRoot the
    // wall is empty, so the status must carry both the wall message and the warning.
    for (const auto& c : cases)
    {
        TakeFixture f;
        takesFolder().deleteRecursively();
        takesFolder().getParentDirectory().createDirectory();
        takesFolder().replaceWithText ("a file where the folder should be");

        f.finishCapture (c.source, toneBetweenSilences (100, 4800));
        f.p.tick();

        ASSERT_NE (f.p.lastTake, nullptr);
        // The wall and lastTake share the same object, so the sound in the wall has no file behind
        // it either.
        EXPECT_EQ (f.p.root, f.p.lastTake);
        EXPECT_EQ (f.p.lastTake->file, juce::File());
        EXPECT_EQ (f.lastStatus(), c.status);
        takesFolder().deleteFile();
    }
}
