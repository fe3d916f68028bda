// One sub-block, in order: input, modulation, voices between MIDI events, then
// the chain VOCODER -> LEVEL -> FX 1 -> FX 2 -> sends (ECHO, SPACE) ->
// audition and scrub -> MASTER -> safety and meters.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/Tempo.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
using enginemath::nearest;

namespace
{
// A send that wakes from rest hears its input fade in across the sub-block,
// so its first repeat or reflection never starts on a step.
void fadeInFromRest (juce::AudioBuffer<float>& input, const vell::KnobRamp& mix, int n) noexcept
{
    if (mix.from > 0.0f || n <= 0)
        return;
    for (int ch = 0; ch < 2; ++ch)
        input.applyGainRamp (ch, 0, n, 0.0f, 1.0f);
}

// A truncated choice as a table index 0..last; NaN counts as 0.
int tableIndex (float choice, int last) noexcept
{
    return choice > 0.0f ? (int) std::min (choice, (float) last) : 0;
}
} // namespace

vell::Vocoder::Params BrisancaEngine::vocoderParams() const noexcept
{
    const float* m = modulated;
    vell::Vocoder::Params p;
    p.mix = m[P::voc_mix];
    p.modulator = m[P::voc_modulator];
    p.carrier = m[P::voc_carrier];
    p.bands = m[P::voc_bands];
    p.formant = m[P::voc_formant];
    p.attack = m[P::voc_attack];
    p.release = m[P::voc_release];
    p.sibilance = m[P::voc_sibilance];
    p.emphasis = m[P::voc_emphasis];
    p.on = m[P::voc_on];
    p.inputGain = params[P::input_gain]; // the vocoder hears the input as the knob sets it, unmodulated
    return p;
}

void BrisancaEngine::sanitiseParams() noexcept
{
    const auto& rows = specs();
    for (int i = 0; i < numParams; ++i)
        if (! std::isfinite (params[i]))
            params[i] = rows[(size_t) i].defaultValue;
}

void BrisancaEngine::process (juce::AudioBuffer<float>& output, const float* const* input, int numInputChannels,
                              const juce::MidiBuffer& midi, const Transport& transport) noexcept
{
    const int n = std::min (output.getNumSamples(), blockSize);
    output.clear();
    if (output.getNumChannels() < 2)
        return;

    sanitiseParams();
    const double bpm = usableTempo (transport.bpm);
    findTakeBarLines (n, bpm, transport);

    // Input: gain, non-finite samples silenced, peak for the meter.
    {
        const float gainDb = params[P::input_gain];
        const float g = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        const float* inL = numInputChannels > 0 && input != nullptr ? input[0] : nullptr;
        const float* inR = numInputChannels > 1 && input != nullptr ? input[1] : inL;
        float peak = 0.0f;
        int inputCapture = beginInputCapture();

        for (int i = 0; i < n; ++i)
        {
            float l = inL != nullptr ? inL[i] * g : 0.0f;
            float r = inR != nullptr ? inR[i] * g : 0.0f;
            if (! std::isfinite (l))
                l = 0.0f;
            if (! std::isfinite (r))
                r = 0.0f;
            captureInput (inputCapture, i, l, r);
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }

        endInputCapture (inputCapture);

        inputLevel.store (std::max (inputLevel.load() * 0.8f, peak));
        tempo.store ((float) bpm);
    }

    const RootSample* sound = root.load();
    if (sound != nullptr && sound->samples.empty())
        sound = nullptr;
    blockSound = sound;
    blockWarp = warp.load();

    std::copy (params, params + numParams, modulated);
    applyWind (n, bpm, transport);
    applyWheel();
    moveReadHead (n, sound);
    moveGust (n);
    applyHold();
    for (int i = 0; i < numParams; ++i)
        shownModulated[i].store (modulated[i], std::memory_order_relaxed);

    float* left = output.getWritePointer (0);
    float* right = output.getWritePointer (1);

    // The knobs that scale the signal move across the sub-block from where the last one left them.
    levelRamp.begin (modulated[P::level], n);
    echoMixRamp.begin (modulated[P::echo_mix], n);
    spaceMixRamp.begin (modulated[P::space_mix], n);
    vocoderMixRamp.begin (modulated[P::voc_mix], n);

    // The voices add a synth carrier for the vocoder while it asks for one
    // (also while its mix falls to 0 within the sub-block).
    auto carrierAsk = vocoderParams();
    carrierAsk.mix = std::max (vocoderMixRamp.from, vocoderMixRamp.to);
    synthCarrier = vell::Vocoder::playsSynthCarrier (carrierAsk);
    if (synthCarrier)
        carrierBuffer.clear (0, n);

    // Voices render in stretches between MIDI events.
    const auto renderVoices = [&] (int from, int to)
    {
        for (auto& v : voices)
            if (v.active)
                renderVoice (v, sound, left, right, from, to - from);
    };

    int pos = 0;
    for (const auto event : midi)
    {
        const int e = std::clamp (event.samplePosition, 0, n);
        if (pos < e)
        {
            renderVoices (pos, e);
            pos = e;
        }
        handleMidi (event.data, event.numBytes);
    }
    if (pos < n)
        renderVoices (pos, n);

    publishVoices (sound);

    // VOCODER: replaces the voices by its mix (it returns at once when the mix is 0).
    {
        vell::Vocoder::Block b;
        b.left = left;
        b.right = right;
        b.numSamples = n;
        b.input = input;
        b.numInputs = input != nullptr ? numInputChannels : 0;
        if (sound != nullptr)
        {
            b.sound = sound->samples.data();
            b.soundLength = (int) sound->samples.size();
            b.soundRate = sound->sampleRate;
        }
        b.headPosition = headPosition.load();
        b.modulator = modulatorBuffer.getWritePointer (0);
        b.carrierLeft = carrierBuffer.getWritePointer (0);
        b.carrierRight = carrierBuffer.getWritePointer (1);
        b.soundReadPosition = &soundReadPosition;
        b.whisperSeed = &whisperSeed;
        b.fadeGain = &vocoderFade.gain;
        b.fadeStep = vocoderFade.step;
        b.mixRamp = &vocoderMixRamp;
        vocoder.process (vocoderParams(), b);
    }

    for (int i = 0; i < n; ++i)
    {
        const float level = levelRamp.at (i);
        left[i] *= level;
        right[i] *= level;
    }
    writeScope (ScopeTap::fx1In, left, right, n);

    // FX 1, then FX 2, per sample at the tempo of the block.
    const double samplesPerBeat = vell::secondsPerBeat (bpm) * sampleRate;
    runInsert (fx1, fx1Fade, { P::fx1_type, P::fx1_a, P::fx1_b, P::fx1_mix, P::fx1_on }, left, right, n, samplesPerBeat);
    writeScope (ScopeTap::fx1Out, left, right, n);
    writeScope (ScopeTap::fx2In, left, right, n);
    runInsert (fx2, fx2Fade, { P::fx2_type, P::fx2_a, P::fx2_b, P::fx2_mix, P::fx2_on }, left, right, n, samplesPerBeat);
    writeScope (ScopeTap::fx2Out, left, right, n);

    // Sends: the dry path gives way as the ECHO and SPACE sends rise.
    if (n > 0)
    {
        echoInput.copyFrom (0, 0, left, n);
        echoInput.copyFrom (1, 0, right, n);

        const bool echoOn = modulated[P::echo_on] >= 0.5f;
        const bool spaceOn = modulated[P::space_on] >= 0.5f;

        for (int i = 0; i < n; ++i)
        {
            const float eg = echoFade.advance (echoOn);
            const float sg = spaceFade.advance (spaceOn);
            echoFadeCurve[(size_t) i] = eg;
            spaceFadeCurve[(size_t) i] = sg;
            const float duck = (1.0f - 0.3f * echoMixRamp.at (i) * eg) * (1.0f - 0.4f * spaceMixRamp.at (i) * sg);
            left[i] *= duck;
            right[i] *= duck;
        }
    }

    // ECHO, fed from after FX 2; it rests (its tail frozen) while its mix is 0.
    // It renders at full level; the mix, ramped, scales its wet here.
    echoWet.clear (0, n);
    if (echoMixRamp.above0())
    {
        fadeInFromRest (echoInput, echoMixRamp, n);
        const float* m = modulated;
        const auto settings = vell::TapeEcho::forSection (1.0f, echoBeats[tableIndex (m[P::echo_div], 8)],
                                                          m[P::echo_feedback], m[P::echo_tone], m[P::echo_wow],
                                                          m[P::echo_type], bpm, sampleRate);
        echo.process (echoInput.getReadPointer (0), echoInput.getReadPointer (1),
                      echoWet.getWritePointer (0), echoWet.getWritePointer (1), n, settings);

        float* wl = echoWet.getWritePointer (0);
        float* wr = echoWet.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            const float mix = echoMixRamp.at (i);
            wl[i] *= mix;
            wr[i] *= mix;
            left[i] += wl[i] * echoFadeCurve[(size_t) i];
            right[i] += wr[i] * echoFadeCurve[(size_t) i];
        }
    }
    writeScope (ScopeTap::echo, echoWet.getReadPointer (0), echoWet.getReadPointer (1), n);

    // SPACE, fed the ducked dry path plus ECHO; it rests while its mix is 0.
    // Like ECHO it renders at full level and the ramped mix scales its wet.
    spaceWet.clear (0, n);
    if (spaceMixRamp.above0())
    {
        spaceInput.copyFrom (0, 0, left, n);
        spaceInput.copyFrom (1, 0, right, n);
        fadeInFromRest (spaceInput, spaceMixRamp, n);
        const float* m = modulated;
        space.process (spaceInput.getReadPointer (0), spaceInput.getReadPointer (1),
                       spaceWet.getWritePointer (0), spaceWet.getWritePointer (1), n,
                       vell::SpaceReverb::forSection (1.0f, m[P::space_size], m[P::space_decay],
                                                      m[P::space_damp], m[P::space_type]));

        float* wl = spaceWet.getWritePointer (0);
        float* wr = spaceWet.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            const float mix = spaceMixRamp.at (i);
            wl[i] *= mix;
            wr[i] *= mix;
            left[i] += wl[i] * spaceFadeCurve[(size_t) i];
            right[i] += wr[i] * spaceFadeCurve[(size_t) i];
        }
    }
    writeScope (ScopeTap::space, spaceWet.getReadPointer (0), spaceWet.getReadPointer (1), n);

    // Audition (which the SHORE take records), then scrub.
    runAudition (left, right, n);
    captureShore (n);
    runScrub (left, right, n);

    writeScope (ScopeTap::masterIn, left, right, n);
    master.process (left, right, n, { modulated[P::master_glue], modulated[P::master_tape],
                                      modulated[P::master_tilt], modulated[P::master_volume] });
    writeScope (ScopeTap::masterOut, left, right, n);

    // Safety: a non-finite sample silences both sides before anything sees it.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            left[i] = right[i] = 0.0f;
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    }
    outputLevel.store (std::max (outputLevel.load() * 0.85f, peak));

    captureOut (left, right, n);
}

void BrisancaEngine::publishVoices (const RootSample* sound) noexcept
{
    int active = 0;
    for (const auto& v : voices)
        active += v.active ? 1 : 0;
    activeVoices.store (active);

    const auto w = readWindow();
    const bool readingSample = nearest (modulated[P::read]) == 2;
    const bool reverse = modulated[P::reverse] >= 0.5f;
    const Voice* newest = nullptr;

    for (int k = 0; k < numVoices; ++k)
    {
        const auto& v = voices[k];
        float position = -1.0f;

        if (v.active && sound != nullptr)
        {
            if (readingSample)
            {
                const double a = v.samplePosition / (double) sound->samples.size();
                position = (float) (reverse ? w.lo + w.width - (a - w.lo) : a);
            }
            else if (v.travel >= 0.0)
            {
                position = (float) (w.lo + w.width * v.travel);
            }
        }

        voicePositions[k].store (position);
        voiceLevels[k].store (v.active ? v.level : 0.0f);

        if (readingSample && v.active && v.gate && position >= 0.0f && (newest == nullptr || v.stamp > newest->stamp))
            newest = &v;
    }

    if (newest != nullptr)
        headPosition.store (voicePositions[newest - voices].load());
}
} // namespace vell::brisanca
