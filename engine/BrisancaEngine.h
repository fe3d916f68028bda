#pragma once

// The granular voice engine: everything the audio thread needs to turn a block
// of MIDI and the 178 parameter values into stereo audio.
//
// Threads: `prepare`, `process` and every plain member belong to the audio
// thread (preparation runs while no block does). Members marked atomic are the
// hand-offs to the processor and the views; grain events leave through a
// single-producer single-consumer ring, scope pictures through plain rings that
// readers copy without synchronisation.

#include "engine/BrisancaParams.h"
#include "engine/EngineTypes.h"
#include "engine/RootSample.h"
#include "engine/SimdPath.h"
#include "engine/WarpInfo.h"
#include "engine/fx/InsertFx.h"
#include "engine/fx/KnobRamp.h"
#include "engine/fx/MasterBus.h"
#include "engine/fx/SpaceReverb.h"
#include "engine/fx/TapeEcho.h"
#include "engine/fx/Vocoder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vell::brisanca
{
class BrisancaEngine
{
public:
    static constexpr int numVoices = 16;
    static constexpr int numGrains = 24;
    static constexpr int scopeSize = 2048;
    static constexpr int grainQueueSize = 2048;
    static constexpr int numScrubGrains = 6;
    static constexpr int preRollLength = 2048;        // samples kept before a free INPUT take hears sound
    static constexpr float takeSoundThreshold = 0.0079f; // input level that starts a free INPUT take

    using Transport = vell::brisanca::Transport;

    // A ring of the newest mono samples at one point of the chain. Readers on
    // other threads accept a torn ring, so relaxed atomics are all it needs.
    struct ScopeRing
    {
        std::atomic<float> data[scopeSize] {};
        std::atomic<int> writeIndex { 0 };
    };

    // An effect's on/off ramp, moved once per sample while the effect runs.
    struct EffectFade
    {
        float gain = 1.0f;
        float step = 1.0f / 960.0f;

        float advance (bool on) noexcept
        {
            gain = on ? juce::jmin (gain + step, 1.0f) : juce::jmax (gain - step, 0.0f);
            return gain;
        }
    };

    // One lane of the wind: its random values and smoothed output.
    struct WindLane
    {
        float previous = 0.0f;
        float next = 0.0f;
        float hold = 0.0f;
        float smoothed = 0.0f;
    };

    // One of the two read heads of sample playback, faded into each other.
    struct WarpHead
    {
        double position = 0.0;
        float gain = 0.0f;
        double limit = 1.0e18;
    };

    struct Grain
    {
        double position = 0.0;          // read position in the sound, samples
        double rate = 1.0;              // samples per output sample, negative plays backwards
        int start = 0;                  // first sample of this stretch at which it sounds
        int age = 0;                    // samples played
        int length = 1;                 // samples it lasts
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
        bool active = false;
        const RootSample* sample = nullptr; // fixed at its start
    };

    // One grain of the scrub player: a short Hann-windowed read of the sound
    // being scrubbed. It keeps its sound for its whole life.
    struct ScrubGrain
    {
        double position = 0.0; // read position in samples
        int age = 0;           // samples played
        int length = 1;        // samples it lasts
        const RootSample* sample = nullptr;
        bool active = false;
    };

    struct Voice
    {
        int note = -1;
        float velocity = 0.0f;
        bool gate = false;
        bool drone = false;
        float level = 0.0f;
        bool active = false;
        uint32_t stamp = 0;
        double grainClock = 0.0;
        float pitchWander = 0.0f;
        float pitchWanderTarget = 0.0f;
        float pacingWander = 0.0f;
        float pacingWanderTarget = 0.0f;
        double carrierPhases[3] {};
        double travel = -1.0;
        float pitch = 60.0f;
        bool sustained = false;
        bool attackDone = false;
        double samplePosition = 0.0;
        bool oneShot = false;
        WarpHead heads[2] {};
        int currentHead = 0;
        int headCountdown = 0;
        int lastOnset = -1;
        Grain grains[numGrains] {};
    };

    BrisancaEngine();
    ~BrisancaEngine() = default;

    // Sizes and resets everything for a rate and a largest sub-block.
    void prepare (double rate, int block);

    // Renders one sub-block of at most `blockSize` samples into channels 0 and 1
    // of `output` (other channels are cleared).
    void process (juce::AudioBuffer<float>& output, const float* const* input, int numInputChannels,
                  const juce::MidiBuffer& midi, const Transport& transport) noexcept;

    // The MIDI of a block with no samples: notes, bend, wheel and pedal act as at
    // the start of a block; nothing is rendered.
    void takeMidi (const juce::MidiBuffer& midi) noexcept;

    // Starts or hands over a voice. Audio thread only.
    void noteOn (int note, float velocity, bool drone) noexcept;

    // Renders `count` samples of one voice, adding into left/right from `offset`.
    void renderVoice (Voice& voice, const RootSample* sound, float* left, float* right, int offset, int count) noexcept;

    // Copies the newest min (count, 2048) samples of a scope ring, oldest first.
    void copyScope (int which, float* destination, int count) const noexcept;

    // Moves up to `max` queued grain events, oldest first; returns how many.
    int popGrainEvents (GrainEvent* destination, int max) noexcept;

    // The sounds the players keep between sub-blocks (voice grains, the
    // audition, scrub grains), each once, written into `destination`. Returns
    // how many there are, which may be more than `max` (then only `max` are
    // written). Audio thread, or while no block runs.
    int heldSounds (const RootSample** destination, int max) const noexcept;

    //==============================================================================
    // State, in the order the rest of the system knows it.
    double sampleRate = 44100.0;
    int blockSize = 512;
    float params[numParams] {};
    float modulated[numParams] {};
    // `modulated` as the last block left it, for readers on other threads.
    std::atomic<float> shownModulated[numParams] {};
    float modulatedNow (int index) const noexcept { return shownModulated[index].load (std::memory_order_relaxed); }
    std::atomic<const RootSample*> root { nullptr };
    Voice voices[numVoices] {};
    uint32_t voiceStamp = 0;
    juce::Random rng { 1402 };
    double scanOffset = 0.0;
    int chopStep = 0;
    std::atomic<const WarpInfo*> warp { nullptr };
    std::atomic<float> voicePositions[numVoices] {};
    std::atomic<float> voiceLevels[numVoices] {};
    float bend = 0.0f;
    float wheel = 0.0f;
    bool sustainPedal = false;
    int heldNotes[16] {};
    int heldCount = 0;
    float lastPitch = -1.0f;
    std::atomic<float> headPosition { 0.0f };
    std::atomic<bool> headMoved { false };
    float gust = 0.0f;
    float gustTarget = 0.0f;
    double gustCountdown = 0.0;
    double windPhase = 0.0;
    WindLane windLanes[2] {};
    bool windStarted = false;
    std::atomic<float> rampValue { 0.0f };
    std::atomic<const RootSample*> previewPending { nullptr };
    std::atomic<bool> previewTrigger { false };
    std::atomic<bool> previewPlaying { false };
    const RootSample* previewSample = nullptr;
    double previewPosition = 0.0;
    float previewGain = 0.0f;
    std::atomic<const RootSample*> scrubSample { nullptr };
    std::atomic<float> scrubPosition { 0.0f };
    std::atomic<bool> scrubActive { false };
    ScrubGrain scrubGrains[numScrubGrains] {};
    double scrubCountdown = 0.0;
    float scrubGain = 0.0f;
    juce::AudioBuffer<float> previewBuffer;
    // Take captures (see EngineTakes.cpp for the protocol). The message thread
    // writes the plain settings only while their state is idle, before it
    // publishes the start; it reads a buffer only once its state says done.
    juce::AudioBuffer<float> outTake;
    std::atomic<int> outTakeWritten { 0 };
    std::atomic<int> outTakeState { CaptureState::idle };
    std::atomic<int> inputTakeBars { 0 };
    std::atomic<int> outTakeBars { 0 };
    int inputTakeStart = -1;
    int outTakeStart = -1;
    int outTakeTarget = 0;
    bool outTakeStarted = false;
    std::atomic<bool> outTakeStop { false };
    std::atomic<bool> takeWaitsForBar { false };
    std::atomic<int> inputTakeSamples { 0 };
    std::vector<float> shoreTake;
    std::atomic<int> shoreTakeWritten { 0 };
    std::atomic<int> shoreTakeState { CaptureState::idle };
    std::atomic<bool> shoreTakePaused { true };
    std::atomic<bool> shoreTakeStop { false };
    vell::Vocoder vocoder;
    juce::AudioBuffer<float> modulatorBuffer;
    juce::AudioBuffer<float> carrierBuffer;
    double soundReadPosition = 0.0;
    bool synthCarrier = false;
    uint64_t whisperSeed = 0x77;
    juce::AudioBuffer<float> voiceBuffer;
    juce::AudioBuffer<float> echoInput;
    juce::AudioBuffer<float> spaceInput;
    juce::AudioBuffer<float> echoWet;
    juce::AudioBuffer<float> spaceWet;
    EffectFade echoFade;
    EffectFade spaceFade;
    EffectFade vocoderFade;
    std::vector<float> echoFadeCurve;
    std::vector<float> spaceFadeCurve;
    EffectFade fx1Fade;
    EffectFade fx2Fade;
    vell::InsertFx fx1;
    vell::InsertFx fx2;
    std::vector<float> insertFadeCurve; // `blockSize` values: an insert's fade gain per sample of the block
    // LEVEL, the sends (their duck and their wet) and the vocoder's mix, ramped across each sub-block.
    vell::KnobRamp levelRamp, echoMixRamp, spaceMixRamp, vocoderMixRamp;
    ScopeRing scopes[8];
    std::vector<float> envelopeBuffer;
    vell::TapeEcho echo;
    vell::SpaceReverb space;
    vell::MasterBus master;
    juce::AudioBuffer<float> inputTake;
    std::vector<float> preRollLeft;
    std::vector<float> preRollRight;
    int preRollIndex = 0;
    int inputTakeWritten = 0;
    int inputTakeTarget = 0;
    bool inputTakeWaitsForSound = true;
    std::atomic<int> inputTakeState { InputTakeState::idle };
    std::atomic<bool> inputTakeStop { false };
    std::atomic<float> inputTakeProgress { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> tempo { 120.0f };
    std::atomic<int> activeVoices { 0 };
    juce::AbstractFifo grainFifo { grainQueueSize };
    GrainEvent grainEvents[grainQueueSize] {};
    // The instruction set of the grain and sample-reading loops: the widest this
    // processor runs. The paths agree to about 1e-7; tests pick each in turn.
    SimdPath simdPath;

private:
    // The read window from the modulated START and END: lo and width, 0..1.
    struct ReadWindow
    {
        double lo = 0.0;
        double width = 1.0;
    };
    ReadWindow readWindow() const noexcept;

    void handleMidi (const uint8_t* data, int numBytes) noexcept;
    void noteOff (int note) noexcept;
    void applyHold() noexcept;
    void resetVoice (Voice& voice) noexcept;

    void renderCarrier (Voice& voice, int offset, int count, float sr) noexcept;
    void scheduleGrains (Voice& voice, const RootSample& sound, int count, float sr) noexcept;
    void spawnGrain (Voice& voice, Grain& grain, const RootSample& sound, int s0, float sr) noexcept;
    void playGrains (Voice& voice, int count) noexcept;
    void readSample (Voice& voice, const RootSample& sound, int count) noexcept;
    void readPlain (Voice& voice, const RootSample& sound, int count, double lo, double hi, double pitchRatio, float gain) noexcept;
    void readWarped (Voice& voice, const RootSample& sound, int count, double lo, double hi, double pitchRatio, float gain) noexcept;
    double warpRatio (const RootSample& sound) const noexcept;

    void applyWind (int n, double bpm, const Transport& transport) noexcept;
    void applyWheel() noexcept;
    void moveReadHead (int n, const RootSample* sound) noexcept;
    void moveGust (int n) noexcept;
    void publishVoices (const RootSample* sound) noexcept;

    // Take capture: sizing at preparation, the bar lines of a sub-block, the
    // INPUT capture (begin, per sample, end), the SHORE capture from
    // `previewBuffer` and the OUT capture from the finished output.
    void prepareTakes();
    void findTakeBarLines (int n, double bpm, const Transport& transport) noexcept;
    int beginInputCapture() noexcept;
    void captureInput (int& state, int i, float left, float right) noexcept;
    void endInputCapture (int state) noexcept;
    void captureShore (int n) noexcept;
    void captureOut (const float* left, const float* right, int n) noexcept;

    // The vocoder's settings from this block's values.
    vell::Vocoder::Params vocoderParams() const noexcept;

    // One insert slot over the block, its on/off fade moving per sample (the
    // slot glides its mix); the indexes are the slot's type, A, B, mix and on parameters.
    struct InsertSlot
    {
        int type, a, b, mix, on;
    };
    void runInsert (vell::InsertFx& slot, EffectFade& fade, const InsertSlot& indexes,
                    float* left, float* right, int n, double samplesPerBeat) noexcept;

    // The audition player into `previewBuffer`, then added to left and right.
    void runAudition (float* left, float* right, int n) noexcept;
    // The scrub player, added to left and right.
    void runScrub (float* left, float* right, int n) noexcept;
    // Stops both players and forgets every sound they held.
    void resetPlayers() noexcept;

    void writeScope (int which, const float* left, const float* right, int n) noexcept;
    void pushGrainEvent (const GrainEvent& event) noexcept;

    // Replaces any non-finite parameter value with its row's default, so one bad
    // value from a host can never reach a read position or a filter.
    void sanitiseParams() noexcept;

    // The wall sound and the WARP info, each loaded once per sub-block, so a
    // sound replaced during a sub-block takes effect at the next one.
    const RootSample* blockSound = nullptr;
    const WarpInfo* blockWarp = nullptr;

    JUCE_DECLARE_NON_COPYABLE (BrisancaEngine)
};
} // namespace vell::brisanca
