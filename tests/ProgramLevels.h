#pragma once

// How the program levels bench and the tests of program levels play a factory
// program: one reference phrase at 48 kHz in blocks of 512, a chord (C3 G3 C4
// E4) held for 4 s, then single notes across three octaves (C3 to C6, one
// every 0.4 s, each held 0.3 s), 10 s in all. PLAYER programs play themselves
// instead, the host's transport running at 120 BPM from bar 1. Programs whose
// vocoder listens to the input also hear the sound, looped at half its full
// level. Level is the RMS of both sides over the whole render.

#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/PlayHeads.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vell::testkit
{
struct ProgramRender
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    std::vector<float> left, right;
    double volumeDb = 0.0; // the VOLUME the program played at
};

inline double levelDb (double x)
{
    return 20.0 * std::log10 (std::max (x, 1.0e-10));
}

// Plays factory program `program` on `sound` for `seconds` of the reference
// phrase, at its own VOLUME or at `volumeDb`.
inline ProgramRender renderProgram (int program, const brisanca::RootSamplePtr& sound, std::optional<float> volumeDb,
                                    double seconds = 10.0)
{
    using namespace vell::brisanca;
    constexpr double rate = ProgramRender::rate;
    constexpr int block = ProgramRender::block;

    struct Note
    {
        int note;
        double on, off; // seconds
    };
    std::vector<Note> phrase;
    for (const int n : { 48, 55, 60, 64 })
        phrase.push_back ({ n, 0.0, 4.0 });
    double t = 5.0;
    for (const int n : { 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 })
    {
        phrase.push_back ({ n, t, t + 0.3 });
        t += 0.4;
    }

    const auto& preset = getFactoryPresets()[(size_t) program];
    const bool playsItself = preset.category == "PLAYER";

    RunningHost host;
    VellBrisancaProcessor p;
    if (playsItself)
        p.setPlayHead (&host);
    p.prepareToPlay (rate, block);
    p.applyRoot (sound);
    p.loadFactoryPreset (program, false);
    if (volumeDb)
        p.setPlainValue (P::master_volume, std::pow (10.0f, *volumeDb / 20.0f));
    juce::uint32 clock = 1000;
    p.upkeep (clock);

    const bool listens = p.rawValues[P::voc_mix]->load() > 0.0f && p.rawValues[P::voc_modulator]->load() < 0.5f;
    const auto total = (int) (seconds * rate);

    ProgramRender out;
    out.left.resize ((size_t) total);
    out.right.resize ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    size_t inputAt = 0;
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (listens)
            for (int i = 0; i < n; ++i)
            {
                const float x = 0.5f * sound->samples[inputAt];
                inputAt = (inputAt + 1) % sound->samples.size();
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

        juce::MidiBuffer midi;
        if (! playsItself)
            for (const auto& note : phrase)
            {
                const auto on = (int) std::lround (note.on * rate) - start;
                const auto off = (int) std::lround (note.off * rate) - start;
                if (on >= 0 && on < n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.note, 0.8f), on);
                if (off >= 0 && off < n)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note.note), off);
            }

        p.processBlock (buffer, midi);
        host.ppq += n / rate * 2.0;
        if ((start / block) % 3 == 0)
            p.upkeep (clock += 33);

        std::copy_n (buffer.getReadPointer (0), n, out.left.begin() + start);
        std::copy_n (buffer.getReadPointer (1), n, out.right.begin() + start);
    }
    out.volumeDb = levelDb (p.rawValues[P::master_volume]->load());
    return out;
}

// The RMS of both sides, in dB.
inline double rmsDb (const ProgramRender& r)
{
    double sumSquares = 0.0;
    for (size_t i = 0; i < r.left.size(); ++i)
        sumSquares += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
    return levelDb (std::sqrt (sumSquares / (2.0 * (double) std::max<size_t> (r.left.size(), 1))));
}
} // namespace vell::testkit
