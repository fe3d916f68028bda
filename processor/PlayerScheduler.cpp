/*
 * Turns one audio block into MIDI note events from three sources: the clip's chords and melody,
 * four step rings, and a set of sparks that cross ledges. schedulePlayer decides whether to run,
 * settles the beat clock, describes the block as a Span and releases due notes before the enabled
 * sources add theirs. Sources work out their hits from the beat position, and playerNoise is a
 * hash of that position, so a replayed passage varies in the same way. What must survive between
 * blocks is in the player: its beat and its list of sounding notes, which the release functions
 * here empty.
 */
#include "processor/PlayerScheduler.h"

#include "engine/EngineMath.h"
#include "processor/KeyTable.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
    using enginemath::nearest;

    constexpr double resyncWindowBeats = 0.05;
    constexpr double humanLagSeconds = 0.012;
    constexpr float humanVelocityDepth = 0.35f;
    constexpr double chordNoteFloorBeats = 0.05;
    constexpr double ringNoteFloorBeats = 0.03;
    constexpr double goldenStep = 0.6180339887;
    constexpr int maxLedgePasses = 8;

    // Switches arrive as floats; NaN compares false and so reads as off.
    bool on (float value) noexcept { return value >= 0.5f; }

    // A note-off at sample 0 for every sounding note `matches` picks; a removed
    // entry is replaced by the last one, which is looked at next.
    template <typename Matches>
    void releaseWhere (BrisancaPlayer& player, juce::MidiBuffer& midi, Matches matches) noexcept
    {
        for (int i = 0; i < player.soundingCount;)
        {
            const auto& entry = player.sounding[(size_t) i];
            if (! matches (entry))
            {
                ++i;
                continue;
            }
            // `entry` refers into the slot overwritten below, so its note goes into the message
            // first.
            const juce::uint8 bytes[3] = { 0x80, (juce::uint8) (entry.note & 0x7f), 0 };
            midi.addEvent (bytes, 3, 0);
            player.sounding[(size_t) i] = player.sounding[(size_t) (player.soundingCount - 1)];
            --player.soundingCount;
        }
    }

    void releaseSource (BrisancaPlayer& player, juce::MidiBuffer& midi, int source) noexcept
    {
        releaseWhere (player, midi, [source] (const BrisancaPlayer::ActiveNote& note) { return note.source == source; });
    }

    // Every sounding note, in list order, at sample 0.
    void releaseAll (BrisancaPlayer& player, juce::MidiBuffer& midi) noexcept
    {
        for (int i = 0; i < player.soundingCount; ++i)
        {
            const juce::uint8 bytes[3] = { 0x80, (juce::uint8) (player.sounding[(size_t) i].note & 0x7f), 0 };
            midi.addEvent (bytes, 3, 0);
        }
        player.soundingCount = 0;
    }

    // Where the beats of one block fall in its samples.
    struct Span
    {
        double start = 0.0, end = 0.0;
        double samplesPerBeat = 1.0;
        int lag = 0; // HUMAN's largest timing lag, in samples
        int numSamples = 1;

        int offset (double beat) const noexcept
        {
            // The clamp comes before the rounding, so a beat far outside the block cannot overflow
            // the integer. At 120 BPM and 48 kHz a beat is 24000 samples, so 0.01 beats after the
            // start gives sample 240.
            const double x = (beat - start) * samplesPerBeat;
            const long long position = std::isfinite (x) ? std::llround (std::clamp (x, -1.0, (double) numSamples)) : 0;
            // Rounding can reach numSamples, one past the block, hence the second clamp.
            return (int) std::clamp (position, 0LL, (long long) numSamples - 1);
        }

        // Noise is at least 0 and below 1, so the lag only delays. A note near the end of the
        // block is held at its last sample, not carried into the next one.
        int laggedOffset (double beat, float noise) const noexcept
        {
            return std::min (offset (beat) + (int) (noise * (float) lag), numSamples - 1);
        }
    };

    // Only ever softens: with `human` at 1 and noise at 0.5 the factor is 1 - 0.175 = 0.825.
    float humanised (float human, std::uint32_t a, std::uint32_t b) noexcept
    {
        return 1.0f + playerNoise (a, b) * (-humanVelocityDepth * human);
    }

    void playChords (BrisancaPlayer& player, juce::MidiBuffer& midi, const Span& span, float human) noexcept
    {
        const ChordClip* clip = player.blockClip;
        const double length = clip->lengthBeats;
        if (! (length > 0.0) || clip->notes.empty())
            return;

        // A block may straddle the loop point: with a clip of 4 beats and a span from 3.99 to
        // 4.02, passes 0 and 1 are both searched, and a note at clip beat 0 is found at beat 4 in
        // pass 1.
        const auto firstPass = (long long) std::floor (span.start / length);
        const auto lastPass = (long long) std::floor (span.end / length);
        for (long long pass = firstPass; pass <= lastPass; ++pass)
            for (const auto& note : clip->notes)
            {
                const double t = (double) pass * length + note.start;
                // The start counts and the end does not. The next block in step starts at exactly
                // this end, so a note on the border sounds once.
                if (t < span.start || t >= span.end)
                    continue;

                // Noise changes every quarter of a beat. The step through long long keeps negative
                // beats defined, which a direct cast to unsigned would not.
                const auto quarter = (std::uint32_t) (long long) (4.0 * t);
                const float velocity = humanised (human, (std::uint32_t) (note.pitch + 7), quarter) * note.velocity;
                player.start (midi, span.offset (t), note.pitch, velocity, t + std::max (note.length, chordNoteFloorBeats),
                              note.layer == ChordClip::melody ? PlayerSource::melody : PlayerSource::chords);
            }
    }

    void playRings (BrisancaPlayer& player, const std::array<float, numParams>& params, juce::MidiBuffer& midi,
                    const Span& span, float human, float gate, bool followChord) noexcept
    {
        const float chance = params[P::euclid_chance];

        for (int r = 0; r < 4; ++r)
        {
            // Each ring owns six consecutive parameters, read below as on, steps, pulses,
            // rotation, note and rate, so their order in the parameter list must hold.
            const int row = P::euc1_on + 6 * r;
            if (! on (params[(size_t) row]))
                continue;

            const int steps = nearest (params[(size_t) row + 1]);
            int pulses = nearest (params[(size_t) row + 2]);
            const int rotate = nearest (params[(size_t) row + 3]);
            const int stepNote = nearest (params[(size_t) row + 4]);
            const double stepBeats = euclidRateBeats[std::clamp (nearest (params[(size_t) row + 5]), 0, 7)];

            // First step at or after the start: with steps of 0.25 and a start of 1.1, k0 is 5, at
            // beat 1.25. The small slack keeps a step that lies on the start when the division
            // rounds slightly up; the test in the loop drops any that really lies before it.
            const auto k0 = (long long) std::ceil (span.start / stepBeats - 1.0e-9);
            if (span.end <= (double) k0 * stepBeats || steps <= 0 || pulses <= 0)
                continue;
            pulses = std::min (pulses, steps);

            for (long long k = k0; (double) k * stepBeats < span.end; ++k)
            {
                const double t = (double) k * stepBeats;
                if (t < span.start)
                    continue;

                // Position in the pattern after rotation, brought into 0 to steps - 1 even for
                // negative k, as % keeps the sign. With 8 steps and rotation 3, k = 1 gives -2 and
                // then 6.
                const long long p = (((k % steps) - rotate) % steps + steps) % steps;
                // Spreads the pulses evenly: 8 steps and 3 pulses leave hits at p = 0, 3 and 6.
                if ((p * pulses) % steps >= pulses)
                    continue;

                const auto key = (std::uint32_t) k;
                if (chance < 1.0f && playerNoise ((std::uint32_t) r, key) >= chance)
                    continue;

                const int note = BrisancaPlayer::noteFor (params, stepNote, followChord ? chordAt (player.blockClip, t) : nullptr);
                const float velocity = humanised (human, (std::uint32_t) (r + 7), key) * (p == 0 ? 0.95f : 0.7f);
                // The end is counted from the unlagged beat. The ring's index doubles as its
                // source, so ringA to ringD must stay 0 to 3.
                player.start (midi, span.laggedOffset (t, playerNoise ((std::uint32_t) (r + 101), key)), note, velocity,
                              t + std::max ((double) gate * stepBeats, ringNoteFloorBeats), r);
            }
        }
    }

    void playSparks (BrisancaPlayer& player, const std::array<float, numParams>& params, juce::MidiBuffer& midi,
                     const Span& span, float human, float gate, bool followChord, const ChordClip::Chord* blockChord) noexcept
    {
        int degrees = 0;
        if (blockChord != nullptr)
            degrees = blockChord->count;
        else
        {
            const auto& table = scales();
            degrees = table[(size_t) std::clamp (nearest (params[P::player_scale]), 0, (int) table.size() - 1)].count;
        }

        const int sparks = nearest (params[P::rem_sparks]);
        if (sparks <= 0)
            return;
        const int ledges = std::max (1, nearest (params[P::rem_gates]));
        const int range = std::max (1, nearest (params[P::rem_range]));
        // Highest degree a spark can reach: range 2 over 7 degrees gives 13.
        const int top = std::max (1, range * degrees) - 1;
        const double spin = params[P::rem_spin];
        const double wild = params[P::rem_wild];

        for (int i = 0; i < sparks; ++i)
        {
            // Fractions of golden-ratio multiples (0, 0.618, 0.236, ...) scatter the speeds
            // without clustering. With `wild` at 0 every spark turns at spin / 4.
            const double spread = i * goldenStep - std::floor (i * goldenStep);
            const double rate = (1.0 + (spread - 0.5) * wild * 0.9) * spin * 0.25; // turns per beat
            // The rate is a divisor below, so a spark that stands still, or a NaN, is left out.
            if (! (rate > 1.0e-6))
                continue;

            const double phase = (double) i / sparks;
            // Ledges are numbered on from beat 0 across turns; j0 and j1 are the last ones reached
            // at the start and end of the block. With 4 ledges, rate 0.25 and phase 0, a span from
            // 0.99 to 1.01 gives 0 and 1.
            const auto j0 = (long long) std::floor ((span.start * rate + phase) * ledges);
            const auto j1 = (long long) std::floor ((span.end * rate + phase) * ledges);
            if (j0 >= j1)
                continue;

            const double base = (i + 0.5) * 0.7 / sparks + 0.25;
            const double wobbleRate = i * 0.011 + 0.03;
            const double wobblePhase = i * 0.37;

            // The cap bounds the work and the notes per spark when a long block meets a fast spin;
            // crossings beyond it are dropped.
            for (long long j = j0 + 1; j <= j1 && j <= j0 + maxLedgePasses; ++j)
            {
                // The formula for j0 solved for the beat: ledge 1 in that example falls at beat 1.
                const double t = ((double) j / ledges - phase) / rate;
                if (t < span.start || t >= span.end)
                    continue;

                const double level = std::sin (juce::MathConstants<double>::twoPi * (t * wobbleRate + wobblePhase)) * wild * 0.22 + base;
                // Height stays within 0 to 0.95, which keeps the degree within 0 to top. The first
                // of 4 sparks, with `wild` at 0, has level 0.3375 and height 0.6625, so a top of
                // 13 gives degree 9.
                const double height = 1.0 - std::clamp (level, 0.05, 1.0);
                const int degree = (int) std::lround (height * top);
                const int note = BrisancaPlayer::noteFor (params, degree, followChord ? chordAt (player.blockClip, t) : nullptr);
                const bool firstLedge = ((j % ledges) + ledges) % ledges == 0;

                const auto key = (std::uint32_t) j;
                const float velocity = (float) (height * 0.15 + (firstLedge ? 0.85 : 0.6)) * humanised (human, (std::uint32_t) (i + 47), key);
                // The gate is a share of the time between two ledges: rate 0.25 with 4 ledges is
                // one beat apart, so a gate of 0.5 holds for half a beat.
                const double length = std::clamp ((double) gate / (rate * ledges), 0.04, 4.0);
                player.start (midi, span.laggedOffset (t, playerNoise ((std::uint32_t) (i + 141), key)), note, velocity, t + length,
                              PlayerSource::remolino);
            }
        }
    }
} // namespace

// A hash without state. The result keeps 24 bits, which a float holds exactly, so it never rounds
// up to 1.
float playerNoise (std::uint32_t a, std::uint32_t b) noexcept
{
    std::uint32_t h = (a * 0x9E3779B1u) ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return (float) ((h & 0xFFFFFFu) ^ (h >> 16)) * (1.0f / 16777216.0f);
}

// The last chord in the list that has started wins, so chords must be stored in ascending order of
// start. Before the first start the first chord is returned. The pointer leads into the clip and
// lives no longer than it does.
const ChordClip::Chord* chordAt (const ChordClip* clip, double beat) noexcept
{
    if (clip == nullptr || ! (clip->lengthBeats > 0.0) || clip->chords.empty())
        return nullptr;

    const double length = clip->lengthBeats;
    // Wraps into the loop, negative beats too: in 4 beats, 9.5 becomes 1.5 and -1 becomes 3. The
    // slack lets a beat that rounding left just short of a chord's start still find that chord.
    const double p = beat - length * std::floor (beat / length) + 1.0e-9;
    const ChordClip::Chord* found = &clip->chords.front();
    for (const auto& chord : clip->chords)
        if (chord.start <= p)
            found = &chord;
    return found;
}

void schedulePlayer (BrisancaPlayer& player, const std::array<float, numParams>& params, juce::MidiBuffer& midi,
                     int numSamples, const Transport& transport) noexcept
{
    const bool chordsOn = on (params[P::chords_on]);
    const bool euclidOn = on (params[P::euclid_on]);
    const bool remolinoOn = on (params[P::remolino_on]);
    const bool runsWithPlayOnly = nearest (params[P::player_run]) != 0;

    if (! (chordsOn || euclidOn || remolinoOn) || numSamples <= 0 || (! transport.isPlaying && runsWithPlayOnly))
    {
        // Clearing `running` below makes this release happen once, not in every idle block.
        if (player.running)
            releaseAll (player, midi);
        player.running = false;
        player.hostWasPlaying = transport.isPlaying;
        player.active.store (false);
        return;
    }

    // The clock.
    if (transport.isPlaying)
    {
        // Within the window the player keeps its own beat, so blocks join without a gap or
        // overlap. A larger difference, such as a host loop or locate, ends the sounding notes and
        // takes the host's position; 0.05 beats is 25 ms at 120 BPM.
        const bool inStep = player.hostWasPlaying && std::abs (transport.ppqPosition - player.beat) <= resyncWindowBeats;
        if (! inStep)
        {
            if (player.running)
                releaseAll (player, midi);
            player.beat = transport.ppqPosition;
        }
        player.hostWasPlaying = true;
    }
    else
    {
        // Free running starts at beat 0, but a player already running when the host stops carries
        // on from where it was.
        if (! player.running)
            player.beat = 0.0;
        player.hostWasPlaying = false;
    }
    player.running = true;

    // The span of the block.
    const double tempo = std::clamp (std::isfinite (transport.bpm) ? transport.bpm : 120.0, 20.0, 400.0);
    const float human = params[P::player_human];
    const float gate = params[P::player_gate];
    Span span;
    span.start = player.beat;
    // 480 samples at 120 BPM and 48 kHz span 0.02 beats. The tempo clamp keeps the division for
    // samplesPerBeat away from zero.
    span.end = span.start + numSamples * tempo / 60.0 / player.sampleRate;
    span.samplesPerBeat = 60.0 / tempo * player.sampleRate;
    span.lag = (int) enginemath::intSafe ((float) (human * humanLagSeconds * player.sampleRate));
    span.numSamples = numSamples;

    // Covers a source switched off while another keeps the player running; with none of its notes
    // sounding it does nothing.
    if (! euclidOn)
        for (int source = PlayerSource::ringA; source <= PlayerSource::ringD; ++source)
            releaseSource (player, midi, source);
    if (! remolinoOn)
        releaseSource (player, midi, PlayerSource::remolino);

    const ChordClip::Chord* blockChord = nullptr;
    if (chordsOn)
    {
        // Comes before any new note is added: the buffer keeps events at the same sample in the
        // order added, so a release precedes a new start of the same pitch.
        player.releaseDue (midi, span.start, span.end, numSamples);
        // Loaded once per block, so chords, rings and sparks all work from the same clip even if
        // it is exchanged meanwhile.
        player.blockClip = player.clip.load();
        if (player.blockClip != nullptr)
        {
            blockChord = chordAt (player.blockClip, span.start);
            playChords (player, midi, span, human);
        }
    }
    else
    {
        // Taking these out of the list first ends them at sample 0 and leaves releaseDue nothing
        // of theirs to release again.
        releaseSource (player, midi, PlayerSource::chords);
        releaseSource (player, midi, PlayerSource::melody);
        player.releaseDue (midi, span.start, span.end, numSamples);
        player.blockClip = player.clip.load();
    }

    const bool followChord = player.blockClip != nullptr && chordsOn;
    if (euclidOn)
        playRings (player, params, midi, span, human, gate, followChord);
    if (remolinoOn)
        playSparks (player, params, midi, span, human, gate, followChord, blockChord);

    player.beat = span.end;
    player.playheadBeat.store (span.end, std::memory_order_relaxed);
    player.active.store (true);
}
} // namespace vell::brisanca
