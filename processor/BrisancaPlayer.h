#pragma once

// The built-in player's state and its note bookkeeping: which notes it started
// and has not released, when each is due to end, and the counters the player
// views read. The scheduler in the audio callback decides what to play; the
// three operations here pick a note, start it and release the ones due.
//
// Threads: the audio thread owns everything but `clip` (stored by the message
// thread, by atomic exchange) and reads `clip` once per block into `blockClip`.
// The views read `active`, `hits`, `playheadBeat` and `lastNote` atomically,
// one value at a time (a stale read only shifts a drawing by a frame).

#include "engine/BrisancaParams.h"
#include "processor/ChordClip.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vell::brisanca
{
// Who started a player note: the index of the hit counters and last notes.
struct PlayerSource
{
    enum Id : int
    {
        ringA = 0,
        ringB = 1,
        ringC = 2,
        ringD = 3,
        remolino = 4,
        chords = 5, // clip notes of the pads and bass layers
        melody = 6, // clip notes of the melody layer
    };
    static constexpr int count = 7;
};

struct BrisancaPlayer
{
    static constexpr int maxSounding = 96;

    struct ActiveNote
    {
        int note = 0;
        double due = 0.0; // beat at which its note-off is due
        int source = 0;   // a PlayerSource
    };

    double sampleRate = 44100.0;
    double beat = 0.0; // where the next block starts
    bool running = false;
    bool hostWasPlaying = false;
    std::atomic<const ChordClip*> clip { nullptr }; // owned by the processor's clip list
    const ChordClip* blockClip = nullptr; // read only during the block that loaded it
    std::array<ActiveNote, maxSounding> sounding {};
    int soundingCount = 0;
    std::atomic<double> playheadBeat { 0.0 };
    std::atomic<bool> active { false };
    std::array<std::atomic<int>, PlayerSource::count> hits {};
    std::array<std::atomic<int>, PlayerSource::count> lastNote {};

    // The MIDI note (0..127) of `step`: a tone of `chord` (octaves beyond its
    // notes, floor division for negative steps), or without a chord a step of
    // the SCALE over KEY and OCTAVE.
    static int noteFor (const std::array<float, numParams>& params, int step, const ChordClip::Chord* chord);

    // A note-on on channel 1 at `sampleOffset`, remembered until `dueBeat`. A
    // note already sounding is released first; with every slot taken, slot 0
    // is released to make room.
    void start (juce::MidiBuffer& buffer, int sampleOffset, int note, float velocity, double dueBeat, int source);

    // Note-offs for the notes due before `blockEndBeat`, each at the sample its
    // beat maps to in the block.
    void releaseDue (juce::MidiBuffer& buffer, double blockStartBeat, double blockEndBeat, int numSamples);

private:
    void remove (int slot);
};
} // namespace vell::brisanca
