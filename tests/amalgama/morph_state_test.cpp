// The processor's AMALGAMA: filling slots, moving the point, clearing and
// undoing, and the background render with its hand-off through the upkeep
// timer (stale results dropped, the rendering flag never left hanging, the
// hybrid's file written once).

#include "amalgama/HybridFile.h"
#include "amalgama/MorphRender.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/TestSounds.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
juce::File writeTone (const juce::String& name, double hz)
{
    const int n = 22050;
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    return vell::testkit::writeSoundFile (vell::testkit::fixtureFolder ("vell-morph-test").getChildFile (name + ".wav"),
                                          buffer, 44100.0);
}

RootSamplePtr tone (double hz, const char* name)
{
    auto s = std::make_shared<RootSample> (*testkit::makeTone (0.5, 44100.0, hz));
    s->name = name;
    return s;
}

// Lets the render job finish (or notice it was cancelled); its result, if any, then waits for the timer.
void waitForRender (VellBrisancaProcessor& p)
{
    ASSERT_TRUE (vell::testkit::waitUntil ([&] { return p.morphPool.getNumJobs() == 0; }));
}

// A wall sound in A, a file in B and the point between them: a render is running.
void startRender (ClockedProcessor& p, bool announce = true)
{
    p.applyRoot (tone (220.0, "rain"));
    ASSERT_TRUE (p.loadMorphSlot (1, writeTone ("bell", 660.0)));
    p.setMorphPoint ({ 0.3f, -0.5f }, announce);
    ASSERT_TRUE (p.morphRendering.load());
}

int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles);
}
} // namespace

TEST (MorphState, LoadingIntoASlot)
{
    ClockedProcessor p;
    const auto file = writeTone ("bell", 660.0);

    // No wall sound and the point at rest: the slot fills, nothing renders.
    const int version = p.morphVersion;
    EXPECT_TRUE (p.loadMorphSlot (3, file));
    EXPECT_NE (p.morphSlots[3], nullptr);
    EXPECT_EQ (p.morphSlots[0], nullptr);
    EXPECT_EQ (p.morphRegions[3], std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (p.morphVersion, version + 1);
    EXPECT_FALSE (p.morphRendering.load());
    EXPECT_EQ (p.morphPool.getNumJobs(), 0);

    // Slots outside A..H and files that give no sound change nothing.
    for (int slot : { 8, -1 })
        EXPECT_FALSE (p.loadMorphSlot (slot, file));
    EXPECT_FALSE (p.loadMorphSlot (2, file.getSiblingFile ("missing.wav")));
    EXPECT_EQ (p.morphSlots[2], nullptr);
    EXPECT_EQ (p.morphVersion, version + 1);

    // Slot A is the WALL sound, loaded as an undo step.
    EXPECT_TRUE (p.loadMorphSlot (0, file));
    EXPECT_NE (p.root, nullptr);
    EXPECT_EQ (p.morphSlots[0], p.root);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "New sound");
}

TEST (MorphState, AFinalRenderIsWrittenInstalledAndAnnounced)
{
    ClockedProcessor p;
    juce::StringArray status;
    p.onStatus = [&status] (const juce::String& s) { status.add (s); };
    p.applyRoot (tone (220.0, "rain"));
    p.morphPoint = { 0.1f, 0.2f };

    EXPECT_TRUE (p.loadMorphSlot (3, writeTone ("bell", 660.0)));
    EXPECT_EQ (p.morphSlots[0], p.root);
    EXPECT_TRUE (p.morphRendering.load());

    waitForRender (p);
    const int version = p.morphVersion;
    p.tick();

    ASSERT_NE (p.hybrid, nullptr);
    EXPECT_FALSE (p.morphRendering.load());
    EXPECT_EQ (p.morphProgress.load(), 1.0f);
    EXPECT_EQ (p.morphVersion, version + 1);
    EXPECT_EQ (p.hybrid->name, getMorphHybridName (p.getMorphSettings()));
    EXPECT_TRUE (p.hybrid->file.existsAsFile());
    EXPECT_EQ (p.hybrid->file.getParentDirectory(), getMorphFolder());
    EXPECT_EQ (p.getHybridFile(), p.hybrid->file);
    EXPECT_EQ (status, juce::StringArray ("AMALGAMA  |  THE HYBRID IS READY: LISTEN, DRAG IT OUT, OR USE (INTO THE WALL)"));
}

// The file holds the hybrid as LISTEN and the wall play it: a BLEND of two
// tones comes out of the render well under full scale, and both the file and
// the installed hybrid peak where makeRoot puts every sound.
TEST (MorphState, AHybridFileIsWrittenAtTheLevelHeard)
{
    ClockedProcessor p;
    startRender (p);
    waitForRender (p);
    p.tick();
    ASSERT_NE (p.hybrid, nullptr);
    ASSERT_TRUE (p.hybrid->file.existsAsFile());

    const auto peakOf = [] (const float* x, int n)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
    };
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (p.hybrid->file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> written (1, (int) reader->lengthInSamples);
    reader->read (&written, 0, written.getNumSamples(), 0, true, false);

    const float heard = peakOf (p.hybrid->samples.data(), (int) p.hybrid->samples.size());
    const float inFile = peakOf (written.getReadPointer (0), written.getNumSamples());
    EXPECT_NEAR (20.0 * std::log10 (inFile / heard), 0.0, 0.5);
    EXPECT_EQ (written.getNumSamples(), (int) p.hybrid->samples.size());
}

TEST (MorphState, MovingThePoint)
{
    ClockedProcessor p;
    p.applyRoot (tone (220.0, "rain"));

    // Held inside the circle; with only A filled it just moves.
    const int version = p.morphVersion;
    p.setMorphPoint ({ 3.0f, 4.0f }, false);
    EXPECT_NEAR (p.morphPoint.x, 0.492f, 1.0e-6f);
    EXPECT_NEAR (p.morphPoint.y, 0.656f, 1.0e-6f);
    EXPECT_EQ (p.morphVersion, version + 1);
    EXPECT_FALSE (p.morphRendering.load());

    p.setMorphPoint ({ std::nanf (""), 0.0f }, true);
    EXPECT_EQ (p.morphPoint, morphRestPoint);

    // With B filled, a drag that does not move and does not announce renders nothing.
    ASSERT_TRUE (p.loadMorphSlot (1, writeTone ("bell", 660.0)));
    p.setMorphPoint (morphRestPoint, false);
    EXPECT_FALSE (p.morphRendering.load());
}

TEST (MorphState, BackOnAWithAllOfAThereIsNoHybrid)
{
    ClockedProcessor p;
    startRender (p);
    waitForRender (p);
    p.tick();
    ASSERT_NE (p.hybrid, nullptr);

    const int generation = p.morphGeneration.load();
    p.setMorphPoint (morphRestPoint, true);
    EXPECT_EQ (p.hybrid, nullptr);
    EXPECT_EQ (p.morphGeneration.load(), generation + 1);
    EXPECT_FALSE (p.morphRendering.load());
    EXPECT_EQ (p.morphPool.getNumJobs(), 0);

    // With part of A the hybrid is that part.
    p.morphRegions[0] = { 0.25f, 0.75f };
    p.setMorphPoint (morphRestPoint, true);
    EXPECT_TRUE (p.morphRendering.load());
    waitForRender (p);
    p.tick();
    ASSERT_NE (p.hybrid, nullptr);
    EXPECT_EQ (p.hybrid->samples.size(), 11025u);
}

TEST (MorphState, ClearThenUndoRestoresExactly)
{
    ClockedProcessor p;
    p.applyRoot (tone (220.0, "rain"));
    ASSERT_TRUE (p.loadMorphSlot (1, writeTone ("bell", 660.0)));
    ASSERT_TRUE (p.loadMorphSlot (5, writeTone ("voice", 330.0)));
    p.morphRegions[5] = { 0.7f, 0.1f };
    p.morphPoint = { -0.2f, 0.3f };
    p.morphMode = MorphMode::swap;
    p.morphCurve = MorphCurve::arc;
    p.morphAlign = MorphAlign::attack;
    const auto someHybrid = tone (100.0, "hybrid");
    p.hybrid = someHybrid;
    const auto before = p.currentMorphState();

    p.undoManager.beginNewTransaction ("RESET");
    p.clearMorph();
    EXPECT_EQ (p.morphSlots[0], p.root);
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ (p.morphSlots[i], nullptr);
    EXPECT_EQ (p.morphRegions[5], std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (p.morphPoint, morphRestPoint);
    EXPECT_EQ (p.morphMode + p.morphCurve + p.morphAlign, 0);
    EXPECT_EQ (p.hybrid, someHybrid);

    ASSERT_TRUE (p.undoManager.undo());
    const auto after = p.currentMorphState();
    EXPECT_EQ (after.slots, before.slots);
    EXPECT_EQ (after.regions, before.regions);
    EXPECT_EQ (after.point, before.point);
    EXPECT_EQ (std::tie (after.mode, after.curve, after.align), std::tie (before.mode, before.curve, before.align));
    EXPECT_EQ (p.hybrid, someHybrid);
}

TEST (MorphState, AStaleRenderIsNeverInstalled)
{
    ClockedProcessor p;
    startRender (p);
    waitForRender (p); // the result now waits for the timer...

    p.undoManager.beginNewTransaction();
    p.clearMorph(); // ...but the AMALGAMA changed meanwhile
    p.tick();
    EXPECT_EQ (p.hybrid, nullptr);
    EXPECT_FALSE (p.morphRendering.load());

    // Of two renders in a row only the newer one arrives.
    startRender (p, false);
    p.setMorphPoint ({ 0.5f, 0.0f }, false);
    const auto expected = getMorphHybridName (p.getMorphSettings());
    waitForRender (p);
    const int version = p.morphVersion;
    p.tick();
    ASSERT_NE (p.hybrid, nullptr);
    EXPECT_EQ (p.hybrid->name, expected);
    EXPECT_EQ (p.morphVersion, version + 1);
}

TEST (MorphState, TheRenderingFlagNeverHangs)
{
    // Slot A too short to render: the job ends without a result.
    {
        ClockedProcessor p;
        p.applyRoot (tone (220.0, "rain"));
        ASSERT_TRUE (p.loadMorphSlot (1, writeTone ("bell", 660.0)));
        p.morphRegions[0] = { 0.5f, 0.5f + 100.0f / 22050.0f };
        p.setMorphPoint ({ 0.3f, -0.5f }, true);
        ASSERT_TRUE (p.morphRendering.load());
        waitForRender (p);
        p.tick();
        EXPECT_FALSE (p.morphRendering.load());
        EXPECT_EQ (p.morphProgress.load(), 1.0f);
        EXPECT_EQ (p.hybrid, nullptr);
    }

    // A new WALL sound puts the point back on A and cancels the render.
    {
        ClockedProcessor p;
        startRender (p);
        p.applyRoot (tone (330.0, "wind"));
        waitForRender (p);
        p.tick();
        EXPECT_FALSE (p.morphRendering.load());
        EXPECT_EQ (p.hybrid, nullptr);
    }
}

TEST (MorphState, TheHybridsFileIsWrittenOnce)
{
    ClockedProcessor p;
    startRender (p, false); // a live render: no file
    waitForRender (p);
    p.tick();
    ASSERT_NE (p.hybrid, nullptr);
    EXPECT_EQ (p.hybrid->file, juce::File());

    const int filesBefore = filesIn (getMorphFolder());
    const auto file = p.getHybridFile();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.getFileName().startsWith (p.hybrid->name));
    EXPECT_EQ (p.getHybridFile(), file);
    EXPECT_EQ (filesIn (getMorphFolder()), filesBefore + 1);

    p.hybrid.reset();
    EXPECT_EQ (p.getHybridFile(), juce::File());
}
