#include "engine/fx/InsertFx.h"

#include "engine/fx/InsertFrame.h"

#include <algorithm>

namespace vell
{
namespace
{
// How fast the knobs glide (time constant), and how long the short
// crossfades last: STUTTER's joins, TAPE STOP's head changes, DJ FILTER's way
// into its centre.
constexpr double knobGlideSeconds = 0.005;
constexpr double joinFadeSeconds = 0.005;
} // namespace

void InsertFx::prepare (double rate)
{
    const std::scoped_lock making (timeEffectsLock);
    sampleRate = effectRate (rate);
    matchCoefficient = onePoleTime (0.3, sampleRate);
    filterGlide = onePoleTime (0.008, sampleRate);
    knobGlide = onePoleTime (knobGlideSeconds, sampleRate);
    intervalGlide = 1.0f - std::pow (1.0f - knobGlide, (float) controlInterval);
    dcPole = DcBlocker::poleFor (sampleRate);
    joinFade = (int) std::lround (joinFadeSeconds * sampleRate);

    if (ownedEcho != nullptr)
        ownedEcho->prepare (sampleRate);
    if (ownedSpace != nullptr)
        ownedSpace->prepare (sampleRate);

    shortLeft.assign ((size_t) std::ceil (0.05 * sampleRate) + 8, 0.0f);
    shortRight.assign (shortLeft.size(), 0.0f);
    longLeft.assign ((size_t) std::ceil (0.75 * sampleRate) + 8, 0.0f);
    longRight.assign (longLeft.size(), 0.0f);
    stutterTailLeft.assign ((size_t) joinFade, 0.0f);
    stutterTailRight.assign ((size_t) joinFade, 0.0f);
    reset();
}

void InsertFx::reset() noexcept
{
    clearState();
    if (auto* e = echo.load())
        e->reset();
    if (auto* s = space.load())
        s->reset();
}

void InsertFx::clearState() noexcept
{
    matchPower = {};
    matchGain = 1.0f;
    lfoPhase = ringPhase = 0.0;
    toneLow = foldIn = foldOut = heldSample = {};
    holdCount = 0;
    writeIndex = 0;
    flangerLast = phaserLast = {};
    phaserStates = {};
    for (auto* line : { &shortLeft, &shortRight, &longLeft, &longRight, &stutterTailLeft, &stutterTailRight })
        std::fill (line->begin(), line->end(), 0.0f);
    stutterPos = stutterSlice = stutterTotal = 0;
    stutterFade = stutterHandOver = 0;
    tapeWrite = 0;
    tapeRead = 0.0;
    tapeSpeed = 1.0;
    tapeFadeFrom = 0.0;
    tapeFadeLeft = 0;
    tapeFadeDry = false;
    tapeCaughtUp = true;
    svfBand = svfLow = {};
    filterLogCutoff = -1.0f;
    djWet = -1.0f;
    djHighPass = false;
    resonatorDcIn = resonatorDcOut = driveDc = shiftDc = {};
    chorusDepth = -1.0;
    resonatorPeriod = { -1.0, -1.0 };
    shiftStates = {};
    shiftDelayed = shiftLast = {};
    shiftPhase = 0.0;
    knobA = knobB = -1.0f;
    knobsMoved = false;
    settingsStale = true;
    controlCountdown = 0;
    mixNow = -1.0f;
    runningType = fresh;
    resumeFade = lineFadeIn = 0;
}

void InsertFx::ensureTimeEffects (int type)
{
    const std::scoped_lock making (timeEffectsLock);
    if (type == (int) InsertType::space && ownedSpace == nullptr)
    {
        auto reverb = std::make_unique<SpaceReverb>();
        reverb->prepare (sampleRate);
        space.exchange (reverb.get());
        ownedSpace = std::move (reverb);
    }
    else if (type == (int) InsertType::echo && ownedEcho == nullptr)
    {
        auto delay = std::make_unique<TapeEcho>();
        delay->prepare (sampleRate);
        echo.exchange (delay.get());
        ownedEcho = std::move (delay);
    }
}

void InsertFx::process (float* left, float* right, int numSamples, const Params& params, const float* mixGain) noexcept
{
    if (shortLeft.empty() || left == nullptr || right == nullptr || numSamples <= 0)
        return;
    if (mixGain == nullptr && ! (params.mix > 0.0f) && ! (mixNow > 0.0f))
    {
        mixNow = 0.0f;
        runningType = idle;
        return;
    }

    // The mix of each sample: MIX gliding towards the block's value, times the caller's gain.
    float mixes[maxChunk];
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int n = std::min (maxChunk, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            glideMix (params.mix);
            mixes[i] = mixGain != nullptr ? mixNow * mixGain[start + i] : mixNow;
        }
        const int type = params.type >= 1 && params.type < numTypes ? params.type : 0;
        const Block block { left + start, right + start, n, mixes, type,
                            limit (params.a, 0.0f, 1.0f), limit (params.b, 0.0f, 1.0f),
                            limit (params.samplesPerBeat, 1.0, 1.0e9) };
        guard = 0.0f;
        runType (block);
        clearIfNotFinite();
    }
}

void InsertFx::runType (const Block& block) noexcept
{
    switch (block.type)
    {
        case (int) InsertType::drive:     runDrive (block); break;
        case (int) InsertType::fold:      runFold (block); break;
        case (int) InsertType::lofi:      runLofi (block); break;
        case (int) InsertType::chorus:    runChorus (block); break;
        case (int) InsertType::phaser:    runPhaser (block); break;
        case (int) InsertType::flanger:   runFlanger (block); break;
        case (int) InsertType::ring:      runRing (block); break;
        case (int) InsertType::stutter:   runStutter (block); break;
        case (int) InsertType::resonator: runResonator (block); break;
        case (int) InsertType::tapeStop:  runTapeStop (block); break;
        case (int) InsertType::freqShift: runFreqShift (block); break;
        case (int) InsertType::filter:    runFilter (block, false); break;
        case (int) InsertType::djFilter:  runFilter (block, true); break;
        case (int) InsertType::echo:
            // Until the message thread has made the echo, the slot stays dry.
            if (auto* e = echo.load())
                runEcho (block, *e);
            break;
        case (int) InsertType::space:
            if (auto* s = space.load())
                runSpace (block, *s);
            break;
        default:
            runFrame<false> (block, [] (int, float, float, float&, float&) {});
            break;
    }
}

void InsertFx::rest() noexcept
{
    runningType = idle;
}

void InsertFx::resume (int type) noexcept
{
    const bool afterReset = runningType == fresh;
    runningType = type;
    lineFadeIn = 0;
    settingsStale = true; // the settings held belong to the type that ran before
    if (afterReset)
        return;

    // What the type left behind when it stopped is still in its state: the
    // wet signal fades in from the dry one, and what would replay as a step
    // is mended or started again.
    resumeFade = joinFade;
    if (type == (int) InsertType::chorus || type == (int) InsertType::flanger)
    {
        // The newest frozen audio fades out and the first new audio fades in,
        // so a read crossing from one into the other passes through silence.
        const int size = (int) shortLeft.size();
        for (int k = 0; k < joinFade && k < size; ++k)
        {
            int at = writeIndex - 1 - k;
            at = at < 0 ? at + size : at;
            const float g = insert::crossfadeIn (k, joinFade);
            shortLeft[(size_t) at] *= g;
            shortRight[(size_t) at] *= g;
        }
        lineFadeIn = joinFade;
    }
    else if (type == (int) InsertType::stutter)
    {
        stutterTotal = 0; // a new cycle: the old slice is not heard again
    }
    else if (type == (int) InsertType::tapeStop)
    {
        // The head starts again at the newest tape, fading in from the dry signal.
        tapeRead = tapeWrite;
        tapeCaughtUp = true;
        tapeFadeLeft = 0;
    }
}

void InsertFx::clearIfNotFinite() noexcept
{
    // One bad sample must not silence the slot for good: whatever it reached is cleared.
    float sum = guard + matchPower[0] + matchPower[1] + matchGain;
    for (const auto* pair : { &toneLow, &foldIn, &foldOut, &heldSample, &flangerLast, &phaserLast, &svfBand, &svfLow,
                              &shiftDelayed, &shiftLast })
        sum += (*pair)[0] + (*pair)[1];
    for (const auto* blockers : { &resonatorDcIn, &resonatorDcOut, &driveDc, &shiftDc })
        for (const auto& dc : *blockers)
            sum += dc.in + dc.out;
    for (const auto& channel : phaserStates)
        for (float s : channel)
            sum += s;
    for (const auto& channel : shiftStates)
        for (const auto& chain : channel)
            for (const auto& s : chain)
                sum += s.x1 + s.x2 + s.y1 + s.y2;
    sum += filterLogCutoff + djWet;

    const double phases = lfoPhase + ringPhase + shiftPhase + tapeRead + tapeSpeed + tapeFadeFrom + chorusDepth
                          + resonatorPeriod[0] + resonatorPeriod[1];

    if (! std::isfinite (filterDamping))
        filterDamping = 0.5f;
    if (! std::isfinite (sum) || ! std::isfinite (phases))
        clearState();
}

// Linear read of a short line `delay` samples behind the write position.
float InsertFx::readShort (const std::vector<float>& line, double delay) const noexcept
{
    const int size = (int) line.size();
    double position = writeIndex - limit (delay, 0.0, size - 2.0);
    if (position < 0.0)
        position += size;
    const double fl = std::floor (position);
    int i = (int) fl;
    i = i >= size ? i - size : i;
    const int j = i + 1 >= size ? 0 : i + 1;
    const float a = line[(size_t) i];
    return a + (line[(size_t) j] - a) * (float) (position - fl);
}

juce::String getInsertParamName (int type, int which)
{
    static const char* const captions[InsertFx::numTypes][2] = {
        { "A", "B" },           { "DRIVE", "TONE" },    { "FOLD", "BIAS" },     { "BITS", "RATE" },
        { "SPEED", "DEPTH" },   { "SPEED", "FEEDBK" },  { "SPEED", "FEEDBK" },  { "FREQ", "SHAPE" },
        { "LENGTH", "REPEAT" }, { "PITCH", "DECAY" },   { "TIME", "STOP" },     { "SHIFT", "FEEDBK" },
        { "TIME", "FEEDBK" },   { "SIZE", "DECAY" },    { "CUTOFF", "RESO" },   { "LP <> HP", "RESO" },
    };

    if (type < 0 || type >= InsertFx::numTypes)
        return which == 0 ? "A" : "B";
    return captions[type][which > 0 ? 1 : 0];
}
} // namespace vell
