// Small types the engine shares with the processor and the views: what a
// grain event carries, the scope taps, the take and capture states and the
// host's transport. Kept apart so their users need not see the engine.

#pragma once

namespace vell::brisanca
{
// One grain started, as the wall and morph views draw it.
struct GrainEvent
{
    float position = 0.0f; // start in the sound, 0..1 of its length
    float pitch = 0.0f;    // transposition in semitones
    float pan = 0.0f;      // -1..1
    float gain = 0.0f;     // amplitude factor x max (voice envelope, 0.2)
};

// Index of a scope ring.
struct ScopeTap
{
    enum Id : int
    {
        fx1In = 0,
        fx1Out = 1,
        fx2In = 2,
        fx2Out = 3,
        echo = 4,
        space = 5,
        masterIn = 6,
        masterOut = 7,
    };
};

// Where an INPUT take stands, and where the OUT and SHORE captures stand.
struct InputTakeState
{
    enum Id : int
    {
        idle = 0,
        armed = 1,
        recording = 2,
        done = 3,
    };
};

struct CaptureState
{
    enum Id : int
    {
        idle = 0,
        recording = 1,
        done = 2,
    };
};

// The host position for one sub-block.
struct Transport
{
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool isPlaying = false;
    double quartersPerBar = 4.0;
};
} // namespace vell::brisanca
