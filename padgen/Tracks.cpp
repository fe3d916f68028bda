// The generator's chords written out as tracks in ticks: pads (strummed,
// loosened or pulsed), a bass line and a melody. The pads and the bass draw
// from one source seeded with the clip seed (the bass draws nothing), the
// melody from its own, so switching the bass or the melody never changes the
// pads, and the bass never changes the melody.

#include "padgen/Generator.h"

#include <algorithm>
#include <cstdlib>

namespace padgen
{
namespace
{
struct BassHit
{
    int step16;      // sixteenth within the bar
    int lengthSteps; // length in sixteenths
    int semitones;   // offset from the bass note
};

// Steps 6 to 9 stay silent, and the last hit ends at 12 + 4 = 16.
constexpr BassHit kDubPattern[] = { { 0, 6, 0 }, { 10, 2, 0 }, { 12, 4, 0 } };
constexpr BassHit kGroovePattern[] = { { 0, 2, 0 },  { 2, 1, 12 },  { 4, 2, 0 },  { 6, 1, 12 },
                                       { 8, 2, 0 }, { 10, 1, 12 }, { 12, 2, 0 }, { 14, 1, 12 } };

// Positions in a tone list, taken modulo its size: with three tones the figure becomes 0, 2, 1, 0,
// 1, 1.
constexpr int motifSteps[] = { 0, 2, 1, 3, 1, 4 };

constexpr std::int64_t sixteenth = ticksPerBeat / 4;

// A loose length is uniform (0.3, 1.2) of the chord, whose span is written
// 1.2 - 0.3: one unit in the last place below 0.9.
constexpr double looseSpan = 1.2 - 0.3;
// Guards against simplifying the span to 0.9: looseLength truncates to whole ticks, so even the
// last place can change a length.
static_assert (looseSpan < 0.9);

// C++ % keeps the sign, so -1 % 12 is -1; adding 12 gives 11, a valid index into the twelve-entry
// masks.
int pitchClass (int note)
{
    return ((note % 12) + 12) % 12;
}

// Down by octaves while above `limit`.
int octavesDownTo (int note, int limit)
{
    // Rounds the octave count up: with limit 64, 76 drops once to 64 and 77 drops twice to 53.
    return note > limit ? note - 12 * ((note - limit + 11) / 12) : note;
}

// Up by octaves while below `limit`.
int octavesUpTo (int note, int limit)
{
    return note < limit ? note + 12 * ((limit - note + 11) / 12) : note;
}

std::int64_t looseLength (PyRandom& rng, std::int64_t chordTicks)
{
    return (std::int64_t) ((rng.random() * looseSpan + 0.3) * (double) chordTicks);
}

// The chords of the clip in order, the progression repeated.
using ChordList = std::vector<const PadChord*>;

// The order of draws decides the clip: one loose length per chord, then for each strummed note its
// delay, its accent and, if loose, its own length. Adding, removing or swapping a draw changes
// every later one. Pulsing draws nothing.
void addPads (ClipTrack& pads, const ChordList& list, std::int64_t chordTicks, const Settings& s, PyRandom& rng)
{
    // Sustain 0..1 stretches notes by 1 to 2 times. Staccato 0.5 gives g = 0.64 and a gate of 76
    // ticks; 1 gives 33.
    const double sustainFactor = s.sustain < 0.0 ? 1.0 : s.sustain > 1.0 ? 2.0 : 1.0 + s.sustain;
    const double g = s.staccato < 0.0 ? 1.0 : s.staccato > 1.0 ? 0.28 : 1.0 - 0.72 * s.staccato;
    const auto gate = std::max<std::int64_t> (15, (std::int64_t) (120.0 * g));

    for (size_t k = 0; k < list.size(); ++k)
    {
        const auto chordStart = (std::int64_t) k * chordTicks;
        const auto chordEnd = chordStart + chordTicks;
        const auto chordLength = s.looseLengths ? looseLength (rng, chordTicks) : chordTicks;
        const auto& pitches = list[k]->pitches;
        const auto n = pitches.size();

        for (size_t i = 0; i < n; ++i)
        {
            int velocity = s.velocity;
            std::int64_t offset = 0;
            auto length = chordLength;
            if (s.strum)
            {
                // Delay 0 to 20 ticks; the accent moves the velocity by -6 to +6.
                const auto early = rng.randbelow (21);
                const auto accent = rng.randbelow (13);
                velocity += (int) accent - 6;
                offset = early;
                // Spreads the notes over 90 ticks, so three pitches get 0, 45 and 90. A single
                // pitch would divide by zero.
                if (n >= 2)
                    offset += (std::int64_t) ((double) i / (double) (n - 1) * 90.0);
                if (s.looseLengths)
                    length = looseLength (rng, chordTicks);
            }

            const auto start = chordStart + offset;
            // Taking the offset off again lets strummed notes of equal length end together: 1000
            // ticks at factor 1.3 with offset 50 last 1250 and end at 1300. The 60-tick minimum
            // can push an end later.
            const auto duration = std::max<std::int64_t> (60, (std::int64_t) ((double) length * sustainFactor) - offset);
            if (! s.pulse)
            {
                pads.notes.push_back ({ start, duration, pitches[i], velocity });
                continue;
            }

            // Re-struck on every sixteenth line until the note or the chord ends.
            const auto end = std::min (start + duration, chordEnd);
            // The first strike keeps its strummed start and later ones snap to the grid. If a
            // sixteenth were 240 ticks, a start at 50 would be followed by strikes at 240 and 480.
            for (auto pos = start; pos < end; pos = (pos / sixteenth) * sixteenth + sixteenth)
                pads.notes.push_back ({ pos, std::min (end - pos, gate), pitches[i], velocity });
        }
    }
}

void addBass (ClipTrack& bass, const ChordList& list, std::int64_t chordTicks, const Settings& s)
{
    const int velocity = (int) (s.velocity * 0.8);

    for (size_t k = 0; k < list.size(); ++k)
    {
        const auto& chord = *list[k];
        // The chord's slot stays silent, but k still advances, so later chords keep their time.
        if (chord.pitches.empty())
            continue;

        const auto chordStart = (std::int64_t) k * chordTicks;
        const auto chordEnd = chordStart + chordTicks;
        // An explicit bass note wins; a negative one falls back to the root or to the first pitch.
        int b = chord.bassNote >= 0 ? chord.bassNote : s.bassFromRoot ? chord.root : chord.pitches.front();
        // Folds into 24..64: a root of 80 with bassOctave -1 goes to 68, then 56. Octave doublings
        // are added afterwards and may exceed 64.
        b = octavesUpTo (octavesDownTo (b + 12 * s.bassOctave, 64), 24);

        const auto playPattern = [&] (const auto& hits)
        {
            // Bars count from the chord's start, so a chord of one and a half bars restarts the
            // pattern and cuts its second pass short.
            for (auto bar = chordStart; bar < chordEnd; bar += ticksPerBar)
                for (const auto& hit : hits)
                {
                    const auto t = bar + hit.step16 * sixteenth;
                    if (t < chordEnd)
                        bass.notes.push_back ({ t, std::min (chordEnd - t, hit.lengthSteps * sixteenth),
                                                b + hit.semitones, velocity });
                }
        };

        switch (s.bassPattern)
        {
            case 0:
                bass.notes.push_back ({ chordStart, chordTicks, b, velocity });
                break;
            case 1:
                bass.notes.push_back ({ chordStart, chordTicks, b, velocity });
                bass.notes.push_back ({ chordStart, chordTicks, b + 12, velocity });
                break;
            case 2:
                playPattern (kDubPattern);
                break;
            case 3:
                playPattern (kGroovePattern);
                break;
            default:
                break;
        }
    }
}

// The note of `list` nearest `target`; on equal distance the one nearer
// `previous`, on a full tie the earlier one.
int nearestNote (const std::vector<int>& list, int target, int previous)
{
    // `list` must not be empty. With { 60, 64 } and target 62 both are 2 away, so previous 64
    // selects 64 and previous 60 keeps 60.
    int best = list.front();
    for (int note : list)
    {
        const int distance = std::abs (note - target);
        const int bestDistance = std::abs (best - target);
        if (distance < bestDistance
            || (distance == bestDistance && std::abs (note - previous) < std::abs (best - previous)))
            best = note;
    }
    return best;
}

// Each step first draws for a rest, then picks a tone by melody style, then folds it towards the
// previous note. Rests do not advance the arpeggio or motif counters, which run on across chords.
void addMelody (ClipTrack& melody, const ChordList& list, std::int64_t chordTicks, const Settings& s,
                std::uint64_t melodySeed)
{
    PyRandom rng;
    rng.seed (melodySeed);

    std::array<bool, 12> scaleMask {};
    for (int note : buildScale (s.key, s.mode, s.octave))
        scaleMask[(size_t) pitchClass (note)] = true;

    // With melodyOctave 1 the range is 65..89 and the core 72..83. The core is twelve semitones
    // wide, so each pitch class occurs in it once.
    const int o = 12 * s.melodyOctave;
    const int lo = 53 + o, hi = 77 + o;
    const int coreLo = 60 + o, coreHi = 71 + o;
    const int edgeLo = 55 + o, edgeHi = 75 + o;
    const auto scaleTones = notesIn (scaleMask, lo, hi);
    const auto scaleCore = notesIn (scaleMask, coreLo, coreHi);

    const int steps = std::max (1, s.melodySteps);
    const auto step = std::max<std::int64_t> (1, chordTicks / steps);
    // Drawn for every melody style, although only the walk uses it.
    int dir = rng.random() >= 0.5 ? 1 : -1;
    size_t arp = 0, motif = 0;
    bool hasPrevious = false;
    int previous = 0;

    for (size_t k = 0; k < list.size(); ++k)
    {
        std::array<bool, 12> chordMask {};
        for (int note : list[k]->pitches)
            chordMask[(size_t) pitchClass (note)] = true;
        const auto chordTones = notesIn (chordMask, lo, hi);
        const auto chordCore = notesIn (chordMask, coreLo, coreHi);
        if (chordTones.empty())
            continue;

        const auto chordStart = (std::int64_t) k * chordTicks;
        for (int st = 0; st < steps; ++st)
        {
            // A rest of 0.2 skips draws below 0.2; at 0 no step is skipped, and at 1 every step
            // is, since random() stays below 1.
            if (s.melodyRest > rng.random())
                continue;

            auto length = std::max<std::int64_t> (60, (std::int64_t) (s.melodyLength * (double) step));
            int a = 0;
            switch (s.melodyStyle)
            {
                case arpeggioMelody:
                {
                    const auto& tones = chordCore.empty() ? chordTones : chordCore;
                    a = tones[arp++ % tones.size()];
                    break;
                }
                case motifMelody:
                {
                    const double u = rng.random();
                    const auto& tones = u > 0.3 && ! chordCore.empty() ? chordCore : scaleCore;
                    a = tones[(size_t) motifSteps[motif++ % std::size (motifSteps)] % tones.size()];
                    break;
                }
                case randomMelody:
                {
                    const double u = rng.random();
                    const auto& tones = u > 0.35 ? chordTones : scaleTones;
                    a = tones[(size_t) rng.randbelow ((std::int64_t) tones.size())];
                    length = std::max ((std::int64_t) (1.5 * (double) step), length);
                    break;
                }
                case walkMelody:
                default:
                {
                    // Steps through chord or scale tones, turning at the edges
                    // of the range and now and then at random.
                    const std::vector<int>* tones = &chordTones;
                    // The first and last step of a chord stay on chord tones and skip this draw.
                    if (st != 0 && st != steps - 1)
                        tones = rng.random() > 0.4 ? &chordTones : &scaleTones;

                    if (! hasPrevious)
                    {
                        a = (*tones)[(size_t) rng.randbelow ((std::int64_t) tones->size())];
                    }
                    else
                    {
                        // Aims two semitones along the current direction: from 72 going up the
                        // target is 74.
                        a = nearestNote (*tones, previous + 2 * dir, previous);
                        const double u = rng.random();
                        if (u > 0.7 || a <= edgeLo || a >= edgeHi)
                            dir = -dir;
                    }
                    break;
                }
            }

            // Limits a leap to an octave: after 65, a pick of 80 is above 77 and drops to 68.
            if (hasPrevious)
                a = octavesUpTo (octavesDownTo (a, previous + 12), previous - 12);
            a = octavesUpTo (octavesDownTo (a, hi), lo);

            melody.notes.push_back ({ chordStart + st * step, length, a, s.melodyVelocity });
            previous = a;
            hasPrevious = true;
        }
    }
}
} // namespace

// Both ends are included and the result ascends, which makes the arpeggio climb before it wraps.
std::vector<int> notesIn (const std::array<bool, 12>& pitchClasses, int lo, int hi)
{
    std::vector<int> notes;
    for (int n = lo; n <= hi; ++n)
        if (pitchClasses[(size_t) pitchClass (n)])
            notes.push_back (n);
    return notes;
}

// Trims and clamps the notes, sorts them by pitch to settle repeats, then sorts them back into
// time order. Afterwards no two notes of one pitch overlap.
void finalizeTrack (ClipTrack& track, std::int64_t lengthTicks)
{
    auto& notes = track.notes;
    for (auto& note : notes)
    {
        // A note starting at or past the clip's end gets a length of zero or less here and fails
        // the length test below.
        note.length = std::min (note.length, lengthTicks - note.start);
        note.pitch = std::clamp (note.pitch, 0, 127);
        note.velocity = std::clamp (note.velocity, 1, 127);
    }

    // Puts notes of one pitch side by side in time order, so comparing with kept.back() is enough.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b)
                      { return a.pitch != b.pitch ? a.pitch < b.pitch : a.start < b.start; });

    std::vector<Note> kept;
    kept.reserve (notes.size());
    for (const auto& note : notes)
    {
        if (! kept.empty() && kept.back().pitch == note.pitch)
        {
            auto& last = kept.back();
            // Strikes of one pitch at the same tick merge into one with the longer length and the
            // higher velocity.
            if (last.start == note.start)
            {
                last.length = std::max (last.length, note.length);
                last.velocity = std::max (last.velocity, note.velocity);
                continue;
            }
            // A note at 0 lasting 500 is cut to 400 when its pitch returns at 400. The later start
            // is strictly greater here, so the cut length stays at least 1.
            if (note.start < last.start + last.length)
                last.length = note.start - last.start;
        }
        if (note.length >= 1)
            kept.push_back (note);
    }

    std::stable_sort (kept.begin(), kept.end(), [] (const Note& a, const Note& b)
                      { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    notes = std::move (kept);
}

// Reseeds on each call, so the same chords, seeds and settings give the same clip. Pads come
// first, then bass and melody if switched on; without chords the clip has length 0 and its tracks
// are empty.
Clip Generator::buildClip (const Settings& settings) const
{
    PyRandom rng;
    rng.seed (clipSeed);

    const auto chordTicks = std::max<std::int64_t> (120, (std::int64_t) (settings.barsPerChord * (double) ticksPerBar));
    ChordList list;
    // The list holds pointers into `chords`, so repeated passes share the same chord objects.
    for (int pass = 0; pass < std::max (1, settings.repeats); ++pass)
        for (const auto& chord : chords)
            list.push_back (&chord);

    Clip clip;
    clip.lengthTicks = (std::int64_t) list.size() * chordTicks;

    ClipTrack pads { "Pads", {} };
    addPads (pads, list, chordTicks, settings, rng);
    finalizeTrack (pads, clip.lengthTicks);
    clip.tracks.push_back (std::move (pads));

    if (settings.bass)
    {
        ClipTrack bass { "Bass", {} };
        addBass (bass, list, chordTicks, settings);
        finalizeTrack (bass, clip.lengthTicks);
        clip.tracks.push_back (std::move (bass));
    }

    if (settings.melody)
    {
        ClipTrack melody { "Melody", {} };
        addMelody (melody, list, chordTicks, settings, melodySeed);
        finalizeTrack (melody, clip.lengthTicks);
        clip.tracks.push_back (std::move (melody));
    }

    return clip;
}
} // namespace padgen
