// Notes and voices: how a key finds a voice, how note events and the HOLD drone
// act on voices, and the envelope and scheduling of one voice's stretch.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/fx/SineRotor.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
using enginemath::nearest;
using enginemath::truncated;
using enginemath::bendSemitonesOf;

namespace
{
// The parameters are floats, so the code rounds them with nearest before comparing them with these
// values.
constexpr int voicePoly = 0, voiceMono = 1, voiceLegato = 2;
constexpr int chopOff = 0, chopStepMode = 1, chopRandom = 2, chopKeys = 3;
constexpr int readSampleMode = 2;

int sliceCount (float choice) noexcept
{
    // The clamp keeps the index within 0..8, so the table needs at least nine entries. noteOn
    // divides by the result, so none of them may be zero.
    return chopSliceCounts[std::clamp (nearest (choice), 0, 8)];
}
} // namespace

// Starts a key or the HOLD drone. A drone skips the held keys, the MONO and LEGATO handling and
// lastPitch, so it leaves the state of played keys alone.
void BrisancaEngine::noteOn (int note, float velocity, bool drone) noexcept
{
    const int mode = nearest (params[P::voice_mode]);
    // POLY notes and the drone keep this value, so they start on pitch and GLIDE has no distance
    // to cover.
    float startPitch = (float) note;

    if (! drone)
    {
        // The held-key stack, oldest first.
        auto* end = heldNotes + heldCount;
        // A key that is already in the stack is taken out and appended again, so it appears once
        // and counts as the newest.
        if (auto* found = std::find (heldNotes, end, note); found != end)
        {
            std::copy (found + 1, end, found);
            --heldCount;
        }
        // With 16 keys held, a further key still sounds but is not remembered, so noteOff cannot
        // return to it.
        if (heldCount < 16)
            heldNotes[heldCount++] = note;

        if (mode == voiceMono || mode == voiceLegato)
        {
            Voice* newest = nullptr;
            for (auto& v : voices)
                if (v.active && v.gate && ! v.drone && (newest == nullptr || v.stamp > newest->stamp))
                    newest = &v;

            // LEGATO only retargets the sounding voice. Its envelope, slice and sample position
            // run on, and renderVoice moves the pitch to the new note.
            if (newest != nullptr && mode == voiceLegato)
            {
                newest->note = note;
                newest->velocity = velocity;
                lastPitch = (float) note;
                return;
            }

            // MONO releases the old voice and starts another from the pitch it had reached, so a
            // key struck in the middle of a glide continues from there.
            if (newest != nullptr)
            {
                startPitch = newest->pitch;
                newest->gate = false;
            }
            else
            {
                // With no voice to take over from, the glide starts at the last key played. A
                // negative lastPitch means there was none.
                startPitch = lastPitch >= 0.0f ? lastPitch : (float) note;
            }
        }

        lastPitch = (float) note;
    }

    // A free voice, else the quietest (ties within 0.05 go to the oldest).
    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (! v.active)
        {
            chosen = &v;
            break;
        }

    // The level compared is the envelope's, without velocity. Example: a candidate at 0.50 with
    // stamp 9 loses to a voice at 0.47 with stamp 4. The gap of 0.03 counts as a tie, so the older
    // one is taken.
    if (chosen == nullptr)
    {
        for (auto& v : voices)
        {
            // A key passes over drone voices, while a drone may take whichever voice ranks lowest.
            // If drones fill the whole array, the fallback below takes the first voice.
            if (v.drone && ! drone)
                continue;
            if (chosen == nullptr
                || v.level < chosen->level - 0.05f
                || (std::abs (v.level - chosen->level) <= 0.05f && v.stamp < chosen->stamp))
                chosen = &v;
        }
        if (chosen == nullptr)
            chosen = &voices[0];
    }

    Voice& v = *chosen;
    const bool wasActive = v.active;
    v.note = note;
    v.pitch = params[P::glide] > 0.001f ? startPitch : (float) note;
    v.sustained = false;
    v.velocity = velocity;
    v.gate = true;
    v.drone = drone;
    v.active = true;
    v.stamp = ++voiceStamp;

    if (! wasActive)
    {
        // A stolen voice keeps its level, grains, clock and wanders and re-attacks from there.
        v.level = 0.0f;
        // A clock of zero makes scheduleGrains place the first grain on the first sample of the
        // next stretch.
        v.grainClock = 0.0;
        v.pitchWander = v.pitchWanderTarget = 2.0f * rng.nextFloat() - 1.0f;
    }

    v.attackDone = false;
    // In POLY a one-shot voice ignores its key's release. In sample reading it also ignores the
    // loop, and the end of the window closes its gate.
    v.oneShot = ! drone && nearest (params[P::play_mode]) == 1;

    // CHOP: the voice plays its own slice of the window.
    v.travel = -1.0;
    const int slices = sliceCount (params[P::chop_slices]);
    const int chop = nearest (params[P::chop_mode]);

    if (chop != chopOff && ! drone)
    {
        int k = 0;
        // The remainder of a negative number is negative in C++, hence the second step. Note 58
        // with root 60 and 8 slices gives -2, then 6, so keys below the root count back from the
        // last slice.
        if (chop == chopKeys)
            k = ((note - nearest (params[P::root_key])) % slices + slices) % slices;
        else if (chop == chopRandom)
            k = rng.nextInt (slices);
        else if (chop == chopStepMode)
            k = chopStep++ % slices;

        // The slice start as a fraction of the window: slice 3 of 8 gives 0.375. A travel left at
        // -1 means the voice has no place of its own, and spawnGrain follows the shared read head.
        v.travel = (double) k / (double) slices;
    }

    if (nearest (params[P::read]) != 0 && ! drone && v.travel < 0.0)
        v.travel = 0.0;

    if (const auto* sound = blockSound; sound != nullptr)
    {
        const double s = std::clamp ((double) params[P::start], 0.0, 1.0);
        const double e = std::clamp ((double) params[P::end], 0.0, 1.0);
        const double lo = std::min (s, e), hi = std::max (s, e);
        // START and END may be crossed, so they are sorted first. With 48000 samples, a window of
        // 0.25..0.75 and travel 0.5, reading starts at 48000 * (0.25 + 0.5 * 0.5) = 24000.
        v.samplePosition = (double) sound->samples.size() * (lo + std::max (v.travel, 0.0) * (hi - lo));
    }

    for (auto& h : v.heads)
        h = WarpHead {};
    // Both values make readWarped start a fresh head on its first sample: a countdown below 2 does
    // it for TONES, and -2 does it for BEATS because it equals no count of onsets.
    v.headCountdown = 0;
    v.lastOnset = -2;
}

// The key leaves the stack before the voices are looked at, so the last entry is then the newest
// key still held.
void BrisancaEngine::noteOff (int note) noexcept
{
    auto* end = heldNotes + heldCount;
    if (auto* found = std::find (heldNotes, end, note); found != end)
    {
        std::copy (found + 1, end, found);
        --heldCount;
    }

    if (nearest (params[P::voice_mode]) == voicePoly || heldCount == 0)
    {
        for (auto& v : voices)
        {
            if (v.active && v.gate && ! v.drone && ! v.oneShot && v.note == note)
            {
                // With the pedal down the gate stays open and the voice is only marked. handleMidi
                // closes the gate when the pedal lifts.
                if (sustainPedal)
                    v.sustained = true;
                else
                    v.gate = false;
            }
        }
        return;
    }

    // MONO or LEGATO with keys still held: the voice returns to the newest held key.
    for (auto& v : voices)
    {
        // Only a voice playing the released note is retargeted. Letting go of an older, silent key
        // matches no voice and just shortens the stack.
        if (v.active && v.gate && ! v.drone && v.note == note)
        {
            v.note = heldNotes[heldCount - 1];
            lastPitch = (float) v.note;
            return;
        }
    }
}

void BrisancaEngine::takeMidi (const juce::MidiBuffer& midi) noexcept
{
    // This comes before the events because noteOn and noteOff read params directly while handling
    // them.
    sanitiseParams();
    for (const auto event : midi)
        handleMidi (event.data, event.numBytes);
}

void BrisancaEngine::handleMidi (const uint8_t* data, int numBytes) noexcept
{
    if (numBytes < 1)
        return;

    // The mask drops the channel, so the same message acts alike on all channels. Data bytes
    // missing from a short message read as 0 instead of past its end.
    const int status = data[0] & 0xf0;
    const int d1 = numBytes > 1 ? (data[1] & 0x7f) : 0;
    const int d2 = numBytes > 2 ? (data[2] & 0x7f) : 0;

    // A note-on with velocity 0 fails this test and lands in the note-off branch, as MIDI defines
    // it.
    if (status == 0x90 && numBytes >= 3 && d2 > 0)
    {
        noteOn (d1, (float) d2 / 127.0f, false);
    }
    else if ((status == 0x80 || status == 0x90) && numBytes >= 3)
    {
        noteOff (d1);
    }
    else if (status == 0xe0 && numBytes >= 3)
    {
        // The two 7-bit halves form 0..16383 with the centre at 8192. d2 = 64 and d1 = 0 give 0,
        // the lowest value gives -1 and the highest 8191/8192.
        bend = std::clamp ((float) (((d2 << 7) | d1) - 8192) * (1.0f / 8192.0f), -1.0f, 1.0f);
    }
    else if (status == 0xb0 && numBytes >= 3)
    {
        if (d1 == 1)
        {
            wheel = (float) d2 / 127.0f;
        }
        else if (d1 == 64)
        {
            sustainPedal = d2 > 63;
            if (! sustainPedal)
                for (auto& v : voices)
                    if (v.sustained)
                    {
                        v.gate = false;
                        v.sustained = false;
                    }
        }
        else if (d1 == 120 || d1 == 123)
        {
            // Both controllers close the gates and let the release fade the voices. The drone
            // plays on, since it belongs to HOLD and not to a key.
            heldCount = 0;
            for (auto& v : voices)
                if (! v.drone)
                {
                    v.gate = false;
                    v.sustained = false;
                }
        }
    }
}

// Brings the drone in line with HOLD and can be called repeatedly: an open drone just follows the
// root key. One already in release is not found, so switching HOLD on again starts a new voice.
void BrisancaEngine::applyHold() noexcept
{
    Voice* drone = nullptr;
    for (auto& v : voices)
        if (v.active && v.drone && v.gate)
            drone = &v;

    const int rootKey = nearest (params[P::root_key]);

    if (params[P::hold] >= 0.5f)
    {
        if (drone == nullptr)
            noteOn (rootKey, 0.8f, true);
        else
            drone->note = rootKey;
    }
    else if (drone != nullptr)
    {
        drone->gate = false;
    }
}

// Adds one stretch of a voice to the output. The envelope is computed first because the carrier
// and the final mix both multiply by it; pitch and wanders move once per stretch.
void BrisancaEngine::renderVoice (Voice& voice, const RootSample* sound, float* left, float* right, int offset, int count) noexcept
{
    const auto sr = (float) sampleRate;
    const float* m = modulated;

    // Envelope: linear attack, exponential decay and release reaching -60 dB in their times.
    const float attack = m[P::attack];
    const float attackStep = attack <= 0.001f ? 1.0f : 1.0f / (attack * sr);
    // exp(-6.9) is about 0.001, which is -60 dB. A release of 0.5 s at 48000 Hz spreads that over
    // 24000 multiplications.
    const float releaseFactor = std::exp (-6.9f / (std::max (m[P::release], 0.01f) * sr));
    const float decayFactor = std::exp (-6.9f / (std::max (m[P::decay], 0.005f) * sr));
    const float sustain = std::clamp (m[P::sustain], 0.0f, 1.0f);

    float* env = envelopeBuffer.data();
    float level = voice.level;

    for (int i = 0; i < count; ++i)
    {
        if (voice.gate)
        {
            if (voice.attackDone)
            {
                // The distance to the sustain level shrinks by the factor, so the level nears
                // sustain from above or below without crossing it.
                const float next = (level - sustain) * decayFactor + sustain;
                if (next == level)
                {
                    // Settled: every later step gives this value again.
                    std::fill (env + i, env + count, level);
                    break;
                }
                level = next;
            }
            else
            {
                level = std::min (level + attackStep, 1.0f);
                voice.attackDone = level >= 1.0f;
            }
        }
        else
        {
            level *= releaseFactor;
        }
        env[i] = level;
    }
    // Stored before readSample runs, which sets the level to 0 and closes the gate when the sound
    // ends. Storing it later would undo that, and the next call could not free the voice.
    voice.level = level;

    if (! voice.gate && voice.level < 0.0001f)
    {
        voice.active = false;
        // The grains are switched off here because noteOn does not clear them, and the next note
        // on this voice would inherit them.
        voice.level = 0.0f;
        for (auto& g : voice.grains)
            g.active = false;
        return;
    }

    if (count <= 0)
        return;

    if (synthCarrier)
        renderCarrier (voice, offset, count, sr);

    const float t = (float) count / sr;

    const float glide = m[P::glide];
    // Covers a share of the remaining distance with a time constant of 0.35 * glide: at GLIDE 1
    // about 63 % is done after 0.35 s. The exponential makes the result independent of how the
    // time is cut into stretches.
    if (glide > 0.001f)
        voice.pitch += ((float) voice.note - voice.pitch) * (1.0f - std::exp (t / (-0.35f * glide)));
    else
        voice.pitch = (float) voice.note;

    // Two slow wanders: one bends grain pitch by DRIFT, one loosens grain spacing.
    if (0.7f * t > rng.nextFloat())
        voice.pitchWanderTarget = 2.0f * rng.nextFloat() - 1.0f;
    // The chance grows with the stretch length, so new targets come about 1.5 times a second
    // whatever the block size.
    if (1.5f * t > rng.nextFloat())
        voice.pacingWanderTarget = 2.0f * rng.nextFloat() - 1.0f;
    voice.pitchWander += std::min (0.8f * t, 1.0f) * (voice.pitchWanderTarget - voice.pitchWander);
    voice.pacingWander += std::min (2.0f * t, 1.0f) * (voice.pacingWanderTarget - voice.pacingWander);

    const bool readingSample = nearest (m[P::read]) == readSampleMode;

    if (sound != nullptr && ! readingSample)
        scheduleGrains (voice, *sound, count, sr);
    else
        voice.grainClock = 0.0;

    float* vl = voiceBuffer.getWritePointer (0);
    float* vr = voiceBuffer.getWritePointer (1);
    // The buffers are shared by the voices and readSample adds to them, so what the previous voice
    // left must be cleared first.
    std::fill (vl, vl + count, 0.0f);
    std::fill (vr, vr + count, 0.0f);

    if (sound != nullptr && readingSample)
        readSample (voice, *sound, count);

    // Also called in sample mode, where no grains are scheduled, since grains spawned before a
    // switch of READ can still be active.
    playGrains (voice, count);

    float* outL = left + offset;
    float* outR = right + offset;
    for (int i = 0; i < count; ++i)
    {
        outL[i] += vl[i] * env[i];
        outR[i] += vr[i] * env[i];
    }
}

// Adds two detuned saws, one per side, and a shared sine an octave below to the carrier buffer,
// shaped by the voice's envelope.
void BrisancaEngine::renderCarrier (Voice& voice, int offset, int count, float sr) noexcept
{
    const float* m = modulated;
    const float f = 440.0f * std::exp2 ((m[P::grain_pitch] + bend * bendSemitonesOf (m[P::bend_range])
                                         + m[P::tune] * 0.01f + voice.pitch - 69.0f) / 12.0f);
    const float d = m[P::voc_detune] * 0.012f;
    // Steps in cycles per sample. At a detune of 1 the left saw runs 1.2 % sharp and the right one
    // 1.2 % flat, about 20 cents each way.
    const double inc[3] = { (1.0f + d) * f / sr, (1.0f - d) * f / sr, 0.5f * f / sr };

    const float sens = m[P::velocity];
    // Sensitivity blends between full level and velocity: 0.5 with velocity 0.5 gives 0.75, then
    // times 0.22.
    const float amp = (sens * voice.velocity + 1.0f - sens) * 0.22f;
    const float* env = envelopeBuffer.data();
    float* cl = carrierBuffer.getWritePointer (0) + offset;
    float* cr = carrierBuffer.getWritePointer (1) + offset;

    // A saw with polyBLEP corners.
    const auto saw = [] (double p, double c)
    {
        double blep = 0.0;
        // The correction covers one step on either side of the wrap. It is -1 at phase 0 and nears
        // 1 at phase 1, so the saw passes through 0 there instead of jumping from 1 to -1.
        if (p < c)
        {
            const double x = p / c;
            blep = 2.0 * x - x * x - 1.0;
        }
        else if (p > 1.0 - c)
        {
            const double x = (p - 1.0) / c;
            blep = x * x + 2.0 * x + 1.0;
        }
        return (float) (2.0 * p - 1.0 - blep);
    };

    // The sub sine by rotation over the stretch; a short stretch takes std::sin.
    double* ph = voice.carrierPhases;
    const bool rotate = count >= vell::SineRotor::shortestBlock;
    vell::SineRotor subSine;
    if (rotate)
        subSine.start (ph[2], inc[2]);

    for (int i = 0; i < count; ++i)
    {
        const double subValue = rotate ? subSine.value() : std::sin (juce::MathConstants<double>::twoPi * ph[2]);
        const float sub = 0.4f * (float) subValue;
        const float g = amp * env[i];
        cl[i] += (saw (ph[0], inc[0]) + sub) * g;
        cr[i] += (saw (ph[1], inc[1]) + sub) * g;

        // Wrapped to the fractional part, so the phase stays in 0..1 at any pitch
        // (the floor only for a step of a whole cycle or more).
        for (int k = 0; k < 3; ++k)
        {
            // The sub's phase advances here even when the rotor supplies the sine, because the
            // next stretch starts from it.
            ph[k] += inc[k];
            ph[k] -= ph[k] >= 1.0 ? (ph[k] < 2.0 ? 1.0 : std::floor (ph[k])) : 0.0;
        }
        if (rotate)
            subSine.advance();
    }
}

void BrisancaEngine::scheduleGrains (Voice& voice, const RootSample& sound, int count, float sr) noexcept
{
    const float* m = modulated;

    // The clock counts samples from the start of this stretch to the next grain. At 20 grains a
    // second and 48000 Hz without looseness, a grain at 0 sets it to 2400; a stretch of 512 leaves
    // 1888 for the next call.
    if (voice.grainClock < (double) count)
    {
        const double spacing = sr / std::max (m[P::grain_density], 0.5f);
        const float loose = m[P::grain_loose];
        const float sway = 0.8f * (0.7f * gust + 0.3f * voice.pacingWander);

        do
        {
            // If all grain slots are busy this grain is dropped, but the clock still moves on, so
            // the rhythm holds.
            for (auto& g : voice.grains)
            {
                if (! g.active)
                {
                    spawnGrain (voice, g, sound, std::max (0, (int) voice.grainClock), sr);
                    break;
                }
            }

            const float b = 2.0f * rng.nextFloat() - 1.0f;
            // The floor of 0.15 keeps the step positive however strong the sway, which guarantees
            // that the loop ends.
            voice.grainClock += spacing * std::max (0.15f, 1.0f + loose * (sway + 0.15f * b));
        } while (voice.grainClock < (double) count);
    }

    voice.grainClock -= count;
}

void BrisancaEngine::spawnGrain (Voice& voice, Grain& grain, const RootSample& sound, int s0, float sr) noexcept
{
    const float* m = modulated;
    const auto n = (double) sound.samples.size();

    // Transposition: a CHOP KEYS slice keeps its own pitch.
    const bool keySlice = voice.travel >= 0.0 && nearest (m[P::chop_mode]) == chopKeys;
    const float k = keySlice ? 0.0f : voice.pitch - (float) nearest (m[P::root_key]);
    float u = bend * bendSemitonesOf (m[P::bend_range]) + m[P::tune] * 0.01f + k + m[P::grain_pitch]
              + m[P::drift] * 0.3f * voice.pitchWander;

    // SCATTER: a detune in cents (FREE) or the chance of an interval jump.
    const float scatter = m[P::grain_scatter];
    const float r = rng.nextFloat();
    // A scatter of 300 means a jump in 25 % of grains in the interval modes, but a random detune
    // of up to 3 semitones either way in the default mode.
    switch (truncated (m[P::grain_interval]))
    {
        case 2:
            if (scatter / 1200.0f > r)
            {
                constexpr float jumps[5] = { -12.0f, -5.0f, 7.0f, 12.0f, 19.0f };
                u += jumps[rng.nextInt (5)];
            }
            break;
        case 1:
            if (scatter / 1200.0f > r)
                u += rng.nextBool() ? 12.0f : -12.0f;
            break;
        default:
            u += scatter * (2.0f * r - 1.0f) / 100.0f;
            break;
    }

    // Source samples per output sample. An octave up from a 44100 Hz sound at 48000 Hz gives 2 *
    // 0.91875 = 1.8375; a negative rate reads backwards.
    double rate = std::exp2 ((double) u / 12.0) * sound.sampleRate / sr;
    if (m[P::grain_reverse] > rng.nextFloat())
        rate = -rate;

    // Position: around the voice's own travel or the read head, sprayed in LIGHT.
    const auto w = readWindow();
    // The read head is a place in the whole sound, so it is converted to a fraction of the window,
    // which must not have zero width.
    const double base = voice.travel >= 0.0 ? voice.travel : ((double) headPosition.load() - w.lo) / w.width;
    const float spray = nearest (m[P::read]) == 0 ? m[P::spray] : 0.0f;
    const float b = 2.0f * rng.nextFloat() - 1.0f;
    // Squaring gives finer control at low settings: spray 0.5 moves a grain by at most 0.125 of
    // the window, spray 1 by half.
    const double x = base + (double) (b * spray * spray * 0.5f);
    // Dropping the whole part wraps a position around inside the window: -0.1 becomes 0.9.
    const double p = w.lo + w.width * (x - std::floor (x));

    const int length = std::max (8, (int) (m[P::grain_size] * 0.001f * sr));

    // Amplitude divided by the square root of the number of overlapping grains; equal-power pan.
    const float r4 = rng.nextFloat();
    const float sens = m[P::velocity];
    // Grains of 100 ms at 40 a second overlap four deep, so the amplitude is halved. Below one
    // overlap it is not raised.
    const float a = (sens * voice.velocity + 1.0f - sens)
                    / std::sqrt (std::max (m[P::grain_size] * m[P::grain_density] * 0.001f, 1.0f));
    const float pan = m[P::grain_spread] * (2.0f * r4 - 1.0f);
    const float angle = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;

    grain.active = true;
    // The grain keeps a pointer, so the sound must outlive it.
    grain.sample = &sound;
    grain.start = s0;
    grain.age = 0;
    grain.length = length;
    grain.position = n * p;
    grain.rate = rate;
    // The factor sqrt2 brings a centred grain to gain 1 on both sides; a grain panned hard gets
    // sqrt2 on one side and 0 on the other.
    grain.gainLeft = a * juce::MathConstants<float>::sqrt2 * std::cos (angle);
    grain.gainRight = a * juce::MathConstants<float>::sqrt2 * std::sin (angle);

    pushGrainEvent ({ (float) p, u, pan, a * std::max (voice.level, 0.2f) });
}
} // namespace vell::brisanca
