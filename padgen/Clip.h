#pragma once

// A progression written out as notes in ticks (480 per beat, 1920 per bar):
// the tracks "Pads", "Bass" and "Melody" that the generator builds from its
// chords, before the player's clip turns them into beats.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace padgen
{
constexpr std::int64_t ticksPerBeat = 480;
constexpr std::int64_t ticksPerBar = 1920;

struct Note
{
    std::int64_t start = 0;  // ticks from the clip start
    std::int64_t length = 0; // ticks
    int pitch = 0;
    int velocity = 0;
};

struct ClipTrack
{
    std::string name; // "Pads", "Bass" or "Melody"
    std::vector<Note> notes;
};

struct Clip
{
    std::int64_t lengthTicks = 0;
    std::vector<ClipTrack> tracks; // Pads, then Bass and Melody when they are on
};

// Finishes a track: cuts every note at the clip end, clamps pitch to 0..127
// and velocity to 1..127, merges notes of one pitch that start together and
// shortens one that the next of its pitch overlaps, drops notes left without
// length, and orders the rest by start, then pitch.
void finalizeTrack (ClipTrack& track, std::int64_t lengthTicks);

// Every MIDI note from lo to hi (both included, ascending) whose pitch class
// is set in `pitchClasses`.
std::vector<int> notesIn (const std::array<bool, 12>& pitchClasses, int lo, int hi);
} // namespace padgen
