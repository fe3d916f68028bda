/*
 * Turns step numbers into MIDI notes and keeps the list of notes that still need a note-off.
 * noteFor picks a pitch, start writes the note-on and stores the note with its due beat, and
 * releaseDue later writes the matching note-off and drops the entry. The list is the first
 * soundingCount slots of `sounding`, in no fixed order, and start keeps at most one entry per
 * pitch. A note-off carries only a pitch, so that rule ties it to exactly one entry.
 */
#include "processor/BrisancaPlayer.h"

#include "engine/EngineMath.h"
#include "processor/KeyTable.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// a / b rounded toward minus infinity, for b > 0.
long long floorDiv (long long a, int b) noexcept
{
    const long long q = a / b;
    // Plain division truncates, so -1 / 7 gives 0; the remainder test moves it to -1, while -7 / 7
    // stays -1.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Down by octaves while above 127, then up while below 0.
int foldIntoMidi (long long note) noexcept
{
    // 130 folds to 118 and 127 stays; adding 11 before dividing rounds the octave count up.
    if (note > 127)
        note -= 12 * ((note - 127 + 11) / 12);
    if (note < 0)
        note += 12 * ((-note + 11) / 12);
    return (int) note;
}

void addNoteOff (juce::MidiBuffer& buffer, int note, int sampleOffset)
{
    const juce::uint8 bytes[3] = { 0x80, (juce::uint8) (note & 0x7f), 0 };
    buffer.addEvent (bytes, 3, sampleOffset);
}

// 0.05..1 maps onto the MIDI velocities, below 0.05 (and NaN) gives the
// softest that still sounds, 6.
int midiVelocity (float velocity) noexcept
{
    // 0.05 * 127 rounds to 6 as well, so there is no jump at the threshold.
    if (! (velocity >= 0.05f))
        return 6;
    if (velocity > 1.0f)
        return 127;
    return std::clamp ((int) std::nearbyint (velocity * 127.0f), 0, 127);
}
} // namespace

int BrisancaPlayer::noteFor (const std::array<float, numParams>& params, int step, const ChordClip::Chord* chord)
{
    using enginemath::nearest;
    using enginemath::wrapIndex;

    long long note = 0;
    if (chord != nullptr && chord->count > 0)
    {
        const int n = std::min (chord->count, ChordClip::maxChordNotes);
        note = chord->notes[wrapIndex (step, n)] + 12 * floorDiv (step, n);
    }
    else
    {
        const auto& table = scales();
        const auto& scale = table[(size_t) std::clamp (nearest (params[P::player_scale]), 0, (int) table.size() - 1)];
        const int n = std::clamp (scale.count, 1, (int) scale.steps.size());
        const long long key = nearest (params[P::player_key]);
        const long long octave = nearest (params[P::player_octave]);
        // The final 12 puts scale offset 0 with KEY 0 and OCTAVE 4 on note 60.
        note = scale.steps[(size_t) wrapIndex (step, n)] + key + 12 * (octave + floorDiv (step, n)) + 12;
    }
    return foldIntoMidi (note);
}

void BrisancaPlayer::remove (int slot)
{
    // Filling the hole with the last entry avoids shifting but gives up the start order;
    // soundingCount must be above 0.
    sounding[(size_t) slot] = sounding[(size_t) (soundingCount - 1)];
    --soundingCount;
}

void BrisancaPlayer::start (juce::MidiBuffer& buffer, int sampleOffset, int note, float velocity, double dueBeat,
                            int source)
{
    for (int i = 0; i < soundingCount; ++i)
        if (sounding[(size_t) i].note == note)
        {
            addNoteOff (buffer, note, sampleOffset);
            remove (i);
            break;
        }

    // Every slot taken: the note in the first slot makes room (the oldest
    // slot, not necessarily the oldest note).
    if (soundingCount >= maxSounding)
    {
        addNoteOff (buffer, sounding[0].note, sampleOffset);
        remove (0);
    }

    const juce::uint8 bytes[3] = { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) midiVelocity (velocity) };
    buffer.addEvent (bytes, 3, sampleOffset);

    sounding[(size_t) soundingCount++] = { note, dueBeat, source };
    // A source outside the range still sounds and is released, it is just not counted.
    if (source >= 0 && source < PlayerSource::count)
    {
        hits[(size_t) source].fetch_add (1);
        lastNote[(size_t) source].store (note, std::memory_order_relaxed);
    }
}

void BrisancaPlayer::releaseDue (juce::MidiBuffer& buffer, double blockStartBeat, double blockEndBeat, int numSamples)
{
    const double span = blockEndBeat - blockStartBeat;
    const double lastSample = (double) std::max (0, numSamples - 1);

    for (int i = 0; i < soundingCount;)
    {
        const auto& entry = sounding[(size_t) i];
        if (! (blockEndBeat > entry.due))
        {
            ++i;
            continue;
        }

        // A block that spans no beats releases at its start; the clamp keeps
        // NaN and far-off positions inside the block.
        double position = 0.0;
        // With 480 samples over beats 4.0 to 4.5, a note due at 4.125 lands on sample 120.
        if (span > 0.0)
            position = std::clamp ((entry.due - blockStartBeat) / span * numSamples, 0.0, lastSample);
        if (! (position >= 0.0))
            position = 0.0;

        addNoteOff (buffer, entry.note, (int) std::llround (position));
        // The last entry moves into slot i, so i must not advance or that entry would miss its
        // check.
        remove (i);
    }
}
} // namespace vell::brisanca
