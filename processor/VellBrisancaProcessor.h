#pragma once

// The instrument's audio processor: the one object a host or the standalone
// holder creates. It owns every model object for its whole life and meets the
// host through parameters, the audio callback, programs and saved state.

#include "amalgama/MorphModel.h"
#include "engine/EngineTypes.h"
#include "engine/BrisancaParams.h"
#include "engine/RootSample.h"
#include "engine/WarpInfo.h"
#include "processor/BrisancaPlayer.h"
#include "processor/ChordClip.h"
#include "processor/ControlPort.h"
#include "processor/MidiMap.h"
#include "processor/PatientPool.h"
#include "processor/Retired.h"
#include "processor/TeardownLock.h"
#include "shore/Shore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vell::brisanca
{
class BrisancaEngine;
struct StateMembers;
class Vst3ComponentGuard;
}

class VellBrisancaProcessor : public juce::AudioProcessor,
                              public juce::VST3ClientExtensions,
                              public vell::brisanca::ControlPort,
                              public juce::Timer,
                              private juce::ValueTree::Listener
{
public:
    using RootSample = vell::brisanca::RootSample;
    using RootPtr = std::shared_ptr<const RootSample>;
    using Transport = vell::brisanca::Transport;
    static constexpr int numParams = vell::brisanca::numParams;

    // What a MIDI action controller does (target code 100000 + k).
    enum class MidiAction : int
    {
        take = 0,
        random = 1,
        nextPreset = 2,
        previousPreset = 3,
        useTake = 4,
        newChords = 5,
    };

    // Where a take records from.
    struct TakeSource
    {
        enum Id : int
        {
            input = 0,
            shore = 1,
            out = 2,
        };
    };

    // One stone crossed while a SHORE take records.
    struct HuellaMark
    {
        int sample = 0;
        int stone = -1;
        juce::String file;
        bool operator== (const HuellaMark&) const = default;
    };

    // Undoable change of the WALL sound.
    class RootAction : public juce::UndoableAction
    {
    public:
        RootAction (VellBrisancaProcessor& owner, RootPtr before, RootPtr after);
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 1; }

        VellBrisancaProcessor& processor;
        RootPtr before, after;
    };

    // Undoable replacement of the last take.
    class TakeAction : public juce::UndoableAction
    {
    public:
        struct State
        {
            RootPtr take;
            int from = 0;
            std::vector<HuellaMark> marks;
        };

        TakeAction (VellBrisancaProcessor& owner, State before, State after);
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 1; }

        VellBrisancaProcessor& processor;
        State before, after;

    private:
        bool install (const State& state);
    };

    // Undoable replacement of the whole AMALGAMA state.
    class MorphAction : public juce::UndoableAction
    {
    public:
        struct State
        {
            std::array<RootPtr, 8> slots;
            std::array<std::pair<float, float>, 8> regions;
            juce::Point<float> point;
            int mode = 0, curve = 0, align = 0;
        };

        MorphAction (VellBrisancaProcessor& owner, State before, State after);
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 1; }

        VellBrisancaProcessor& processor;
        State before, after;

    private:
        bool install (const State& state);
    };

    // Undoable change of the preset's name and the program number, within a
    // preset's step, so that undoing the preset gives both back.
    class PresetAction : public juce::UndoableAction
    {
    public:
        struct Preset
        {
            juce::String name;
            int program = 0;
        };

        PresetAction (VellBrisancaProcessor& owner, Preset before, Preset after);
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 1; }

        VellBrisancaProcessor& processor;
        Preset before, after;
    };

    VellBrisancaProcessor();
    ~VellBrisancaProcessor() override;

    const juce::String getName() const override { return "VELL BRISANCA"; }
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 10.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    // Programs and state may come from a host's own thread (Programs.cpp, State.cpp):
    // there a call is checked at once and carried out by the message thread's
    // next upkeep tick (a state's parameter values are set at once), and until
    // then it is what the host reads back. On the message thread each call
    // takes effect before it returns.
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
    // In the VST3, a host holds the instrument's component through a guard
    // that checks the chunk it restores (Vst3ComponentGuard.h).
    int32_t queryIAudioProcessor (const Steinberg::TUID, void**) override;
    // The status line about a host state the instrument refused, while
    // nothing changed since; empty when there is none. Any thread.
    juce::String refusedHostStateLine() const;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void timerCallback() override;

    // The saved state's tree (State.cpp). makeStateTree may be called on any
    // thread; restoreStateTree runs on the message thread. With `keepLive` the
    // parameters keep the values they hold (the tree's were set already, and a
    // host may have moved them since); everything else comes from the tree.
    enum class ParameterValues { fromTree, keepLive };
    juce::ValueTree makeStateTree();
    void restoreStateTree (const juce::ValueTree& tree, ParameterValues parameters = ParameterValues::fromTree);

    // User presets (UserPresets.cpp), message thread. Saving forces ".xml" and
    // names the preset after the file; it returns false when nothing was
    // written. Loading fails, changing nothing, with why the file is refused.
    static juce::File getUserPresetFolder();
    juce::Result loadUserPreset (const juce::File& file);
    bool saveUserPreset (const juce::File& file);

    // Sets every parameter whose value differs by more than 1e-6, each inside a
    // change gesture; with newTransaction, as one new undo step.
    void setValues (const std::array<float, numParams>& values, bool newTransaction);
    // Sets one parameter to a plain value inside a change gesture, unless it
    // already holds it (within 1e-6); true when it changed.
    bool setPlainValue (int index, float plain);
    // Puts parameter changes made so far into the undo transaction open now:
    // a tool calls it before it begins a transaction and after its changes,
    // so that each of its actions is one undo step.
    void recordParameterChanges();

    // What the kit's controls reach the processor through.
    juce::AudioProcessorValueTreeState& parameterStore() override { return valueTreeState; }
    juce::RangedAudioParameter& parameter (int index) const override { return *params[(size_t) index]; }
    juce::UndoManager& undo() override { return undoManager; }
    vell::MidiMap& midiLinks() const override { return *midiMap; }
    juce::String describeMidiTarget (int target) const override;
    static juce::String getMidiActionName (int action);

    // The sounds the audio thread plays. Message thread.
    // Installs a WALL sound (not undoable); the old one is retired.
    void applyRoot (RootPtr sound);
    // Installs a WALL sound, as the undo step "New sound" when undoable; the sound already there makes no step.
    void placeRoot (RootPtr sound, bool undoable);
    // Loads a sound file and places it; false (and nothing changed) when it does not load.
    bool loadRootFile (const juce::File& file, bool undoable);
    // Auditions a sound; an empty one stops the audition.
    void previewSound (RootPtr sound);
    // Scrubs a sound at a position 0..1; an empty sound ends scrubbing.
    void scrub (RootPtr sound, float position);
    // Empties the wall, the AMALGAMA and the last take, within the caller's undo transaction.
    void clearSounds();
    // Shows the user's own folder (MINE) on the shore, or the chosen folder.
    void setShoreMine (bool on);
    // Applies a RANDOM roll worked out from the values `rolledFrom` as one
    // undo step named `name`: the rows it rolled take the roll's values, on
    // top of what the others hold when it lands.
    void applyRandom (const std::array<float, numParams>& rolledFrom, const std::array<float, numParams>& values,
                      const juce::String& name);

    // Every change of the whole instrument the message thread makes (a
    // preset, a user preset, a RANDOM roll, a RESET, a template, Undo and
    // Redo) passes through here, as one undo step named `step` (none begun
    // when it is empty). What a host thread finished asking for before it is
    // carried out first, each request as its own step; a host call that meets
    // it (under way as it begins, or begun before it ends) is carried out
    // after it, whole: at once, or at the next tick while the host still sets
    // its values. A change made inside one is carried out in order with it,
    // as a step of its own when named. Message thread.
    void changeWhole (const juce::String& step, const std::function<void()>& change);
    // The values a change works from: inside changeWhole, those that stood as
    // it began with what it has set since, never those a host thread that met
    // it is writing meanwhile; elsewhere the live ones. Message thread.
    std::array<float, numParams> standingValues() const;
    // Names the preset and the program within the undo step open now. Message thread.
    void setPreset (const juce::String& name, int program);
    // Undo and Redo of one step, through changeWhole; false when there was none.
    bool undoStep();
    bool redoStep();

    // Applies factory preset `index` as one undo step. `fromMenu` is true only
    // for a pick in the preset menu: INIT from there clears every sound too.
    void loadFactoryPreset (int index, bool fromMenu);

    // Takes. Starts or stops a take.
    void toggleTake();
    // Whether a take is armed or recording.
    bool takeRuns() const;
    // Lays the last take into the wall as one undo step.
    void useTake();
    // Whether the last take lives only in memory: never written, or its file gone.
    bool takeOnlyInMemory() const;
    // The first DEL press: warns when the second would lose the take for good.
    void armDeleteTake();
    // Moves the last take's file to the trash and forgets the take; false when refused.
    bool deleteTake();
    // REPLAY: starts or stops retracing the marks of a SHORE take.
    void toggleReplay();

    // Draws a new IDEA (1..9999, never the current one) as the undo step "NEW CHORDS".
    void newChordIdea();

    // One tick of upkeep at millisecond time `nowMs` (the timer passes the
    // framework's millisecond counter).
    void upkeep (juce::uint32 nowMs);

    // Puts the AMALGAMA back to the WALL sound in slot A, within the open transaction.
    void clearMorph();
    // The same with `slotA` in slot A.
    void clearMorph (RootPtr slotA);
    MorphAction::State currentMorphState() const;

    // AMALGAMA. Message thread.
    // The settings the renderer and the view read; slot A falls back to the WALL sound.
    vell::brisanca::MorphSettings getMorphSettings() const;
    // Loads a sound file into slot 0..7 (A is the WALL sound, as an undo step); false when it does not load.
    bool loadMorphSlot (int slot, const juce::File& file);
    // Moves the point (held inside the circle) and renders or drops the hybrid it asks for.
    void setMorphPoint (juce::Point<float> point, bool announce);
    // Starts rendering the hybrid in the background; with `announce`, a final render, written and announced.
    void renderMorph (bool announce);
    // The hybrid's WAV file, written now when it has none; an empty File without a hybrid or on failure.
    juce::File getHybridFile() const;

    // First of the members, so that what it holds outlasts them all.
    vell::TeardownLock teardownLock;

    // Sample rate and status.
    double sampleRate = 44100.0;
    std::function<void (const juce::String&)> onStatus;

    // RANDOM bookkeeping.
    std::array<float, numParams> beforeRandom {};
    bool hasBeforeRandom = false;
    std::array<float, numParams> lastRandom {};
    bool showingOriginal = false;

    // Parameters and undo.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    std::array<juce::RangedAudioParameter*, numParams> params {};
    std::array<std::atomic<float>*, numParams> rawValues {};
    std::array<float, numParams> snapshot {};

    // What the VST3's host holds as the component (see queryIAudioProcessor).
    std::unique_ptr<vell::brisanca::Vst3ComponentGuard> vst3Guard;

    // Engine, keyboard and audio work buffers.
    std::unique_ptr<vell::brisanca::BrisancaEngine> engineStorage; // behind a pointer, so its header stays with its users
    vell::brisanca::BrisancaEngine& engine;
    juce::MidiKeyboardState keyboardState;
    int maxBlock = 512;
    juce::AudioBuffer<float> inputBuffer;

    // Tempo analysis: the current one (published as the engine's warp) and the replaced ones.
    std::unique_ptr<const vell::brisanca::WarpInfo> warpInfo;
    vell::brisanca::RetiredList<std::unique_ptr<const vell::brisanca::WarpInfo>> retiredWarps;
    int warpVersion = -1;

    // Player and chord clips: the current clip (published as the player's
    // clip), the replaced ones, and the hash of the values it was built from.
    vell::brisanca::BrisancaPlayer player;
    std::unique_ptr<const vell::brisanca::ChordClip> chordClip;
    vell::brisanca::RetiredList<std::unique_ptr<const vell::brisanca::ChordClip>> retiredClips;
    std::uint64_t chordHash = 0;

    // Shore and the shore point.
    vell::brisanca::Shore shore;
    int currentStone = -1;
    bool currentWasOn = false;
    RootPtr savedRoot;
    bool savedRootValid = false;
    juce::uint32 lastPrefetchMs = 0;

    // Sounds in use.
    RootPtr root;
    RootPtr preview;
    RootPtr scrubSound;

    // Shore settings.
    int shoreTypes = 0;
    bool shoreMine = false;
    juce::String shoreFolder;

    // Takes.
    int takeSource = TakeSource::input;
    int takeFrom = TakeSource::input;
    int takeBars = 0;
    double takeBpm = 120.0;
    RootPtr lastTake;
    std::vector<HuellaMark> takeMarks;
    std::vector<HuellaMark> recordingMarks;
    int takeVersion = 0;
    bool retracing = false;
    size_t retraceIndex = 0;
    double retraceStartMs = 0.0;
    // A capture copied out of the engine, on its way to being kept.
    struct CapturedTake
    {
        juce::AudioBuffer<float> buffer;
        double rate = 44100.0;
        int source = TakeSource::input;
    };
    // Guards the engine's take buffers and settings against a preparation,
    // which may come from another thread; never taken by the audio callback.
    juce::CriticalSection takeLock;
    std::vector<CapturedTake> rescuedTakes; // captured when a preparation interrupted them
    std::array<bool, 3> discardTake {};     // by source: a RESET threw the running take away

    // MIDI.
    std::unique_ptr<vell::MidiMap> midiMap;
    bool midiOutAvailable = false;
    bool hostMidiChannels = false;
    std::atomic<int> midiChannel { 0 };
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> programChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer midiScratch;
    juce::MidiBuffer subBlockMidi; // the events of one sub-block, reused
    bool randomRequested = false;

    // Wall bookkeeping. The audio callback advances `audioEpoch`; nothing it
    // may still read is freed before the epoch says it can no longer.
    vell::brisanca::AudioEpoch audioEpoch;
    vell::brisanca::RetiredList<RootPtr> retiredRoots;
    juce::String missingRoot;
    int rootVersion = 0;

    // Amalgama.
    std::array<RootPtr, 8> morphSlots;
    std::array<std::pair<float, float>, 8> morphRegions;
    juce::Point<float> morphPoint { 0.0f, -0.82f };
    int morphMode = 0;
    int morphCurve = 0;
    int morphAlign = 0;
    RootPtr hybrid;
    int morphVersion = 0;
    std::atomic<float> morphProgress { 1.0f };
    std::atomic<bool> morphRendering { false };
    std::atomic<int> morphGeneration { 0 };
    juce::CriticalSection morphLock;
    int pendingGeneration = -1;
    RootPtr pendingHybrid;
    bool pendingAnnounce = false;
    vell::PatientPool morphPool { 1 };

    // Presets.
    juce::String presetName { "INIT" };
    std::atomic<int> currentProgram { 0 };

    static constexpr int timerIntervalMs = 33;

protected:
    // The millisecond counter that stamps retirements; tests drive their own clock.
    virtual juce::uint32 millisecondCounter() const { return juce::Time::getMillisecondCounter(); }

    // Renders one sub-block of at most maxBlock samples: the engine's call.
    virtual void renderSubBlock (juce::AudioBuffer<float>& output, const float* const* input, int numInputs,
                                 const juce::MidiBuffer& midi, const Transport& transport);

private:
    Transport readTransport() const;
    // Copies the host's events that pass the channel and program filters into midiScratch.
    void filterMidi (const juce::MidiBuffer& midi);
    void applyMidiMap (const juce::MidiBuffer& midi);
    void findShoreFolder();
    void followShore (juce::uint32 nowMs);
    void postStatus (const juce::String& text) const;
    void takeMidiResults();
    // NEXT PRESET (step 1) or PREVIOUS PRESET (step -1), passing over INIT, with its status line.
    void stepFactoryPreset (int step);
    void ensureTimeEffects();
    void installPendingHybrid();
    // Frees replaced chord clips and builds a new one when the chord values changed.
    void runChords();
    void updateTempoAnalysis (juce::uint32 nowMs);
    void replayTake (juce::uint32 nowMs);
    void stopReplay();
    void collectTakes();
    void takeCaptures (std::vector<CapturedTake>& into, bool interrupted);
    void collectTake (const CapturedTake& take);
    void keepTake (const juce::AudioBuffer<float>& buffer, int start, int end, double rate, int source);
    void startTake();
    void discardTakes();
    void freeRetired (juce::uint32 nowMs);
    void publishHeldSounds() noexcept;
    // Performs a WALL sound change within the undo transaction open now.
    void performRootChange (RootPtr sound);
    // Copies what the state tree says beyond the parameters, for hosts that save off the message thread.
    void publishStateMembers();

    // Host state and programs (State.cpp, Programs.cpp).
    static bool onMessageThread();
    // The state tree in host state bytes; an invalid tree when they are
    // unreadable or another instrument's, and then `whyRefused` says which.
    static juce::ValueTree hostStateTree (const void* data, int sizeInBytes, juce::String* whyRefused = nullptr);
    // Adds what only a host's state holds: the MIDI settings and the program,
    // the factory preset loaded last, which a restore sets again.
    void appendMidiSettings (juce::ValueTree& tree) const;
    // The program a host state was saved at; the first when it holds none.
    static int hostStateProgram (const juce::ValueTree& tree);
    // Takes a host's state over: the MIDI settings, then the tree. Message thread.
    void applyHostState (juce::ValueTree tree, ParameterValues parameters);
    // Sets every parameter the host state `tree` holds another value for, as
    // automation would. Any thread.
    void setHostStateValues (const juce::ValueTree& tree);
    // Sets the parameters to `values` where they differ, as automation would. Any thread.
    void setValuesAsAutomation (const std::array<float, numParams>& values);
    // Whether parameter `index` holds `plain`, as setPlainValue tells it. Any thread.
    bool holdsValue (size_t index, float plain) const;
    // Whether parameter `index` holding `held` holds `plain`, as holdsValue tells it. Any thread.
    bool sameValue (size_t index, float held, float plain) const;
    // Carries out what a host asked for from its own thread, in order, and
    // true once nothing waits; false, leaving it for the next tick, while a
    // host thread still sets the values it asked for. The parameters took
    // those values on the host's thread; they are set here again only where a
    // change through changeWhole met the host's writing them (hostValuesMet),
    // so that they never mix. Message thread.
    bool carryOutHostRequest();
    // Takes over a program a host thread asked for, whose values the
    // parameters hold already: its name and number, as one undo step (opened
    // when its values first reach the history, or here; always here when
    // `met`, as its values are set again after a change that met it).
    // Message thread.
    void takeOverHostProgram (int index, juce::uint32 programCall, bool met);
    // Opens the undo step of a program a host thread asked for when the
    // parameter store writes one of its values into the history before the
    // message thread has taken the program over, so that its changes never
    // join the step before. Message thread.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    // Runs the framework's restore of a VST3 chunk: on a host's thread, the
    // values it set, which the framework keeps from the host while it
    // restores, are told to the host once it has, so nothing it reports
    // afterwards contradicts the state. Any thread.
    void restoreForHost (const std::function<void()>& restore);
    // Brackets parameter writes made on a host's thread, so the message
    // thread can tell when a change through changeWhole met one. Any thread.
    struct HostWrite
    {
        explicit HostWrite (VellBrisancaProcessor& p);
        ~HostWrite();
        VellBrisancaProcessor& processor;
    };
    // Undo (or Redo, `forward`) through changeWhole.
    bool travelHistory (bool forward);
    // What changeWhole notes of host writes before it begins, to tell
    // afterwards whether they met it. Message thread.
    struct HostWritesSeen
    {
        int underWay = 0;
        juce::uint32 begun = 0;
    };
    HostWritesSeen hostWritesNow() const;
    void noteHostWritesMet (const HostWritesSeen& before);
    // The state a host gets while its request waits: the live values, with
    // whatever else of the request the message thread has not carried out
    // (the bytes as the host set them while nothing moved off their values);
    // false when none waits. Any thread.
    bool readPendingHostState (juce::MemoryBlock& destination);

    // What a save holds, compared to tell whether the instrument changed. Any thread.
    struct SavedContent
    {
        std::array<float, numParams> values {}; // normalised
        std::shared_ptr<const vell::brisanca::StateMembers> members;
        juce::ValueTree midiMap;
        std::array<int, 4> midiSettings {};
    };
    SavedContent savedContent() const;
    static bool sameContent (const SavedContent& a, const SavedContent& b);
    // Keeps host state bytes the instrument refused, as many as a state of
    // ours takes at most, and why. Any thread.
    void keepRefusedHostState (const void* data, int sizeInBytes, const juce::String& why);
    // The refused bytes while nothing changed since they came; none when none
    // are held or something changed (the refusal ends then). Any thread.
    std::shared_ptr<const juce::MemoryBlock> heldRefusedHostState();
    // Posts each refusal once and ends it once something changed. Message thread.
    void followRefusedHostState();

    juce::CriticalSection stateMembersLock;
    std::shared_ptr<const vell::brisanca::StateMembers> publishedStateMembers;

    // What a host asked for from a thread of its own and the message thread has
    // not carried out yet: a state, then a program. A later state overtakes both.
    struct HostRequest
    {
        std::shared_ptr<const juce::MemoryBlock> state; // checked host state bytes, as given
        int stateProgram = 0;                           // the program that state was saved at
        int program = -1;                               // -1: none
        juce::uint32 programCall = 0;                   // counts program requests, to tell them apart
        juce::uint32 stateCall = 0;                     // counts states, to tell one set meanwhile
        // The plain values the last of them set: the program's, else the state's.
        std::shared_ptr<const std::array<float, numParams>> values;
        // The values a program found as it was asked for.
        std::shared_ptr<const std::array<float, numParams>> valuesBefore;
    };
    juce::CriticalSection hostRequestLock; // held only to copy or replace the request or the refused state
    HostRequest hostRequest;
    juce::uint32 steppedProgramCall = 0;   // the host program whose undo step is open (under hostRequestLock)

    // Parameter writes on a host's thread under way, and how many have begun
    // (see HostWrite); a host thread counts its write in before it posts its request.
    std::atomic<int> hostWritesUnderWay { 0 };
    std::atomic<juce::uint32> hostWritesBegun { 0 };
    bool hostValuesMet = false; // message thread: a change through changeWhole met a host's write
    int changesUnderWay = 0;    // message thread: changeWhole calls running now
    std::vector<std::pair<int, float>> changeWrites; // message thread: the values changeWhole's change set, in order
    std::array<float, numParams> changeBefore {};    // message thread: the values as changeWhole's change began
    std::array<float, numParams> metChangeValues {}; // message thread: the values the last change a host call met ends on
    bool changeStepOpen = false;                     // message thread: changeWhole's change opened an undo step of its own
    // Message thread: while changeWhole puts the changes made before it into
    // the history, the step it is about to open; opened there early once a
    // value a host thread is writing reaches the history (see valueTreePropertyChanged).
    const juce::String* stepToOpen = nullptr;
    bool stepOpenedEarly = false;

    // A host state the instrument refused, handed back as it came until the
    // instrument changes, so that the host's next save does not lose it. A
    // state or program a host thread asked for before it is no change: until
    // the message thread has carried that out, the refusal is not settled, and
    // what a save holds then is what it is compared with.
    struct RefusedHostState
    {
        std::shared_ptr<const juce::MemoryBlock> bytes; // none: none held (too large to keep, or no refusal)
        juce::String line;                               // the status line that says why; empty: no refusal
        SavedContent before;                             // what a save held when it was refused, once settled
        juce::uint32 call = 0;                           // counts refusals, so each is posted once
        bool settled = true;                             // false while a request from before it waits, or one went while it was kept
        juce::uint32 programCall = 0;                    // the host's program requests when it came

        void end() { *this = { {}, {}, {}, call }; } // no refusal from now on; the count goes on
    };
    // True when a refusal came after the request a host thread is waiting on,
    // and answers for it until it is carried out. Any thread.
    bool refusalOvertakesHostRequest() const;
    RefusedHostState refusedHostState; // under hostRequestLock
    juce::uint32 postedRefusal = 0;    // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VellBrisancaProcessor)
};

namespace vell::brisanca
{
using ::VellBrisancaProcessor;
}
