// Takes from the processor's side: collecting what the engine captured,
// trimming it and keeping it as a file and as the last take.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "shore/TakeFiles.h"

#include <algorithm>
#include <tuple>
#include <utility>

using namespace vell::brisanca;

namespace
{
constexpr float silenceLevel = 1.0e-4f;
constexpr double shortestTakeSeconds = 0.05;

// The first n samples of a capture; a capture never written stays clear.
juce::AudioBuffer<float> copyCapture (const juce::AudioBuffer<float>& capture, int n)
{
    juce::AudioBuffer<float> copy (capture.getNumChannels(), n);
    for (int ch = 0; ch < capture.getNumChannels(); ++ch)
        copy.copyFrom (ch, 0, capture, ch, 0, n);
    return copy;
}

juce::AudioBuffer<float> copyCapture (const std::vector<float>& capture, int n)
{
    juce::AudioBuffer<float> copy (1, n);
    copy.copyFrom (0, 0, capture.data(), n);
    return copy;
}
} // namespace

void VellBrisancaProcessor::takeCaptures (std::vector<CapturedTake>& into, bool interrupted)
{
    // Called with `takeLock` held: either on the timer, for captures the audio
    // thread has finished (done), or by a preparation, while no block runs, for
    // every capture that holds samples (`interrupted`).
    const double rate = engine.sampleRate;
    const auto finished = [interrupted] (int state, int done, int recording)
    { return state == done || (interrupted && state == recording); };

    if (finished (engine.inputTakeState.load(), InputTakeState::done, InputTakeState::recording))
    {
        const int n = engine.inputTakeWritten;
        if (n >= 1)
            into.push_back ({ copyCapture (engine.inputTake, n), rate, TakeSource::input });
        engine.inputTakeState.store (InputTakeState::idle);
    }

    if (finished (engine.outTakeState.load(), CaptureState::done, CaptureState::recording))
    {
        const int n = engine.outTakeWritten.load();
        if (n >= 1)
            into.push_back ({ copyCapture (engine.outTake, n), rate, TakeSource::out });
        engine.outTakeState.store (CaptureState::idle);
    }

    if (finished (engine.shoreTakeState.load(), CaptureState::done, CaptureState::recording))
    {
        const int n = engine.shoreTakeWritten.load();
        if (n >= 1)
            into.push_back ({ copyCapture (engine.shoreTake, n), rate, TakeSource::shore });
        engine.shoreTakeState.store (CaptureState::idle);
    }
}

void VellBrisancaProcessor::collectTakes()
{
    std::vector<CapturedTake> finished;
    {
        const juce::ScopedLock sl (takeLock);
        finished.swap (rescuedTakes);
        takeCaptures (finished, false);
    }

    for (const auto& take : finished)
        collectTake (take);
}

void VellBrisancaProcessor::collectTake (const CapturedTake& take)
{
    if (std::exchange (discardTake[(size_t) take.source], false))
        return; // RESET SAMPLES threw it away

    const auto& buffer = take.buffer;
    int start = 0;
    int end = buffer.getNumSamples();

    // A free or SHORE take keeps only its sounding part; a synced take is kept whole.
    if (take.source == TakeSource::shore || takeBars < 1)
    {
        std::tie (start, end) = soundingRange (buffer, silenceLevel);
        if (end - start < (int) (shortestTakeSeconds * take.rate))
        {
            postStatus (take.source == TakeSource::shore ? "TAKE  |  NOTHING HEARD: DRAG ACROSS THE STONES WHILE TAKE IS ON"
                                                         : "TAKE  |  NOTHING HEARD");
            return;
        }
    }

    keepTake (buffer, start, end, take.rate, take.source);
}

void VellBrisancaProcessor::keepTake (const juce::AudioBuffer<float>& buffer, int start, int end, double rate, int source)
{
    const int length = end - start;
    juce::AudioBuffer<float> kept (buffer.getNumChannels(), length);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        kept.copyFrom (ch, 0, buffer, ch, start, length);

    const bool vocoder = rawValues[(size_t) P::voc_mix]->load() > 0.0f;
    const juce::String label = source == TakeSource::shore ? "SHORE" : source == TakeSource::out ? (vocoder ? "VOCODER" : "OUT") : "INPUT";
    const auto tag = takeTag (label, source == TakeSource::shore ? 0 : takeBars, takeBpm);

    juce::File file;
    const auto folder = takesFolder();
    if (folder.createDirectory().wasOk())
        file = writeTakeFile (kept, rate, folder, tag, juce::Time::getCurrentTime());
    const bool saved = file.existsAsFile();

    auto sound = makeRoot (kept, length, rate, saved ? file.getFileNameWithoutExtension() : tag, file);
    if (sound == nullptr)
        return;

    takeMarks.clear();
    if (source == TakeSource::shore)
    {
        for (const auto& mark : recordingMarks)
        {
            const int sample = std::clamp (mark.sample - start, 0, length);
            if (! takeMarks.empty() && takeMarks.back().sample >= sample && takeMarks.back().stone == mark.stone)
                continue;
            takeMarks.push_back ({ sample, mark.stone, mark.file });
        }
        recordingMarks.clear();
    }

    lastTake = sound;
    takeFrom = source;
    ++takeVersion;
    if (shoreMine)
        shore.setFolder (productFolder(), true); // the new file joins the map

    const auto seconds = juce::String ((double) sound->samples.size() / sound->sampleRate, 1);
    const juce::String notSaved = "   (NOT SAVED: THE TAKES FOLDER CAN'T BE WRITTEN)";
    if (source == TakeSource::out || root != nullptr)
    {
        postStatus ("TAKE " + tag + "  |  " + seconds + " S"
                    + (source == TakeSource::shore ? " FROM " + juce::String ((int) takeMarks.size()) + " STONES" : juce::String())
                    + (saved ? "   (USE = INTO THE WALL, DRAG IT OUT, IT IS ON MINE)" : notSaved));
        return;
    }

    // A take in the wall without its file is gone with the project: say so.
    placeRoot (sound, true);
    postStatus ("TAKE " + tag + "  |  " + seconds + " S, NOW THE SOUND IN THE WALL: PLAY THE KEYS" + (saved ? juce::String() : notSaved));
}

void VellBrisancaProcessor::discardTakes()
{
    // Whatever runs, or has finished but waits to be collected, is thrown away
    // when it arrives; so is anything a preparation saved.
    discardTake[TakeSource::input] = engine.inputTakeState.load() != InputTakeState::idle;
    discardTake[TakeSource::shore] = engine.shoreTakeState.load() != CaptureState::idle;
    discardTake[TakeSource::out] = engine.outTakeState.load() != CaptureState::idle;
    {
        const juce::ScopedLock sl (takeLock);
        rescuedTakes.clear();
    }

    if (takeRuns())
        toggleTake();
}
