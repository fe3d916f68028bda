/*
 * Runs the instrument's two halves: the audio callback and the message thread's timer tick. Each
 * block copies the parameters into a snapshot, filters the host's MIDI, lays controller moves over
 * the snapshot, lets the player and keyboard add notes, then renders in pieces no longer than
 * maxBlock. The tick carries out what the callback may not do: loading presets, analysing tempo,
 * saving the MIDI map and freeing memory. The halves meet through atomics, pointers swapped whole,
 * and an epoch that holds back the freeing of replaced objects while a block may still read them.
 * prepareToPlay must have run before processBlock renders anything but silence.
 */
#include "processor/VellBrisancaProcessor.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "engine/Tempo.h"

#include "processor/HostParameters.h"
#include "processor/KeyTable.h"
#include "processor/OutsideFiles.h"
#include "processor/PlayerScheduler.h"
#include "processor/SafeXml.h"
#include "processor/TempoAnalysis.h"
#include "processor/Vst3ComponentGuard.h"

#include <algorithm>
#include <cmath>

using namespace vell::brisanca;

namespace
{
// Reserved in both MIDI work buffers by prepareToPlay, so that adding events during a block does
// not normally allocate.
constexpr int midiScratchBytes = 8192;
constexpr juce::int64 maxShoreSettingsBytes = 64 * 1024;

// Indexed by the MidiAction values, so the order must match that enum: entry 4, "USE TAKE", is
// MidiAction::useTake.
const char* const midiActionNames[] = { "TAKE", "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "USE TAKE", "NEW CHORDS" };
} // namespace

// Order matters here: the parameter pointers are cached before the MIDI map is built from them,
// and the timer starts last, so that no tick finds a half-built object.
VellBrisancaProcessor::VellBrisancaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Capture In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, "VELL_BRISANCA", createLayout()),
      vst3Guard (std::make_unique<vell::brisanca::Vst3ComponentGuard> ([this] (const std::function<void()>& restore) { restoreForHost (restore); })),
      engineStorage (std::make_unique<vell::brisanca::BrisancaEngine>()),
      engine (*engineStorage)
{
    // The engine holds the defaults until the first block copies its snapshot over them.
    const auto defaults = defaultValues();
    std::copy (defaults.begin(), defaults.end(), std::begin (engine.params));

    const auto& rows = specs();
    for (int i = 0; i < numParams; ++i)
    {
        // Cached by row, so the audio callback reaches a value by index instead of searching for
        // its id.
        params[(size_t) i] = valueTreeState.getParameter (rows[(size_t) i].id);
        rawValues[(size_t) i] = valueTreeState.getRawParameterValue (rows[(size_t) i].id);
    }
    snapshot = defaults;
    valueTreeState.state.addListener (this);

    morphRegions.fill ({ 0.0f, 1.0f });

    midiMap = std::make_unique<vell::MidiMap> (std::vector<juce::RangedAudioParameter*> (params.begin(), params.end()));
    midiMap->loadDefault();

    // The folder is settled first, so the published copy already holds it if a host saves before
    // the first tick.
    findShoreFolder();
    publishStateMembers();

    runChords();

    startTimer (timerIntervalMs);
}

VellBrisancaProcessor::~VellBrisancaProcessor()
{
    // A host may delete the processor on its own thread while a tick runs.
    teardownLock.take();
    stopTimer();
    valueTreeState.state.removeListener (this);
    ++morphGeneration;
    morphPool.stop();
    // Members are destroyed in reverse order of declaration, so the sounds, the analysis and the
    // chord clip go before the engine and the player that point at them. The pointers are emptied
    // here so neither is left with a dangling one.
    engine.root.store (nullptr);
    engine.warp.store (nullptr);
    engine.previewPending.store (nullptr);
    engine.scrubSample.store (nullptr);
    player.clip.store (nullptr);
}

int32_t VellBrisancaProcessor::queryIAudioProcessor (const Steinberg::TUID iid, void** obj)
{
    return vst3Guard->query (*this, iid, obj);
}

// Takes the remembered folder when the settings can be read and it still exists, otherwise the
// factory folder. When neither is a directory, shoreFolder stays empty and the shore is given no
// folder.
void VellBrisancaProcessor::findShoreFolder()
{
    juce::File chosen;
    if (const auto settings = vell::readOutsideFile (settingsFile(), maxShoreSettingsBytes); settings.wasRead())
        chosen = rememberedShoreFolder (settings.bytes);

    if (! chosen.isDirectory())
        chosen = Shore::factoryFolder();

    if (chosen.getFullPathName().isNotEmpty() && chosen.isDirectory())
    {
        shoreFolder = chosen.getFullPathName();
        shore.setFolder (chosen, false);
    }
}

//==============================================================================
void VellBrisancaProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    midiScratch.ensureSize (midiScratchBytes);
    subBlockMidi.ensureSize (midiScratchBytes);

    // Both fallbacks protect processBlock: the rate is a divisor there, and maxBlock is the step
    // of its sub-block loop, which would never advance with a step of 0.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maxBlock = std::max (maximumExpectedSamplesPerBlock, 32);

    ensureTimeEffects();
    {
        // What a running take captured is kept, not lost to the new buffers.
        const juce::ScopedLock takeGuard (takeLock);
        takeCaptures (rescuedTakes, true);
        engine.prepare (sampleRate, maxBlock);
    }
    engine.root.store (root.get()); // never a stale sound after a preparation

    // The preparation dropped every sound the voices and players held: say so,
    // so sounds retired while no block runs can be freed.
    audioEpoch.beginBlock();
    publishHeldSounds();

    // processBlock compares this buffer's length with maxBlock to tell whether a preparation has
    // happened; before the first one it is 0 and the block is silenced.
    inputBuffer.setSize (2, maxBlock);
    keyboardState.reset();

    // The player starts stopped at beat 0 with nothing sounding (the engine's
    // voices were just reset with it); its scale table is ready before the
    // first block reads it.
    player.sampleRate = sampleRate;
    scales();
    player.soundingCount = 0;
    player.running = false;
    player.hostWasPlaying = false;
    player.beat = 0.0;
}

bool VellBrisancaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    // An instrument without an input bus is accepted; with one, the input may be disabled, mono or
    // stereo.
    if (layouts.inputBuses.isEmpty())
        return true;

    const auto in = layouts.getMainInputChannelSet();
    return in.isDisabled() || in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

//==============================================================================
VellBrisancaProcessor::Transport VellBrisancaProcessor::readTransport() const
{
    // These values stand wherever the host gives no play head, no position or no value for a
    // field: 120 BPM, beat 0, stopped, four quarters to the bar.
    Transport transport;
    transport.bpm = 120.0;
    transport.ppqPosition = 0.0;
    transport.isPlaying = false;
    transport.quartersPerBar = 4.0;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
                transport.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition())
                transport.ppqPosition = *ppq;
            // Bars are measured in quarter notes: 6/8 gives 6 * 4 / 8 = 3. A denominator of 0
            // would divide by zero, so such a signature keeps the default.
            if (const auto signature = position->getTimeSignature(); signature && signature->denominator > 0)
                transport.quartersPerBar = signature->numerator * 4.0 / signature->denominator;
            transport.isPlaying = position->getIsPlaying();
        }
    }
    return transport;
}

void VellBrisancaProcessor::filterMidi (const juce::MidiBuffer& midi)
{
    const int channel = midiChannel.load();
    const bool programs = programChange.load();

    midiScratch.clear();
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 1)
            continue;

        const int status = data[0];
        bool passes = true;
        // Status bytes from 0xF0 up are system messages, which carry no channel, so they pass both
        // filters.
        if (status < 0xf0)
        {
            // A setting of 0 lets every channel through. Otherwise channels count from 1: status
            // 0x92 has low bits 2, so it passes only when the setting is 3.
            passes = channel == 0 || (status & 0x0f) + 1 == channel;
            if (! programs && (status & 0xf0) == 0xc0)
                passes = false;
        }
        if (passes)
            midiScratch.addEvent (data, metadata.numBytes, metadata.samplePosition);
    }
}

// Reads the already filtered events, so a blocked channel or program change never reaches the map.
// It only stores the program number; takeMidiResults loads the preset on the message thread, and
// of several program changes between two ticks the last one wins.
void VellBrisancaProcessor::applyMidiMap (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 2)
            continue;

        const int status = data[0] & 0xf0;
        const int channel = (data[0] & 0x0f) + 1;
        if (status == 0xb0 && metadata.numBytes >= 3)
            midiMap->handleControlChange (channel, data[1] & 0x7f, data[2] & 0x7f);
        else if (status == 0xc0)
            midiMap->pendingProgram.store (data[1] & 0x7f);
    }
}

void VellBrisancaProcessor::renderSubBlock (juce::AudioBuffer<float>& output, const float* const* input, int numInputs,
                                            const juce::MidiBuffer& midi, const Transport& transport)
{
    engine.process (output, input, numInputs, midi, transport);
}

void VellBrisancaProcessor::publishHeldSounds() noexcept
{
    const RootSample* held[AudioEpoch::maxHeld];
    // The argument call runs before endBlock does, so the list on the stack is ready when the
    // epoch reads it. No memory is allocated for it here.
    audioEpoch.endBlock (held, engine.heldSounds (held, AudioEpoch::maxHeld));
}

void VellBrisancaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // A host that skips preparation, or offers no stereo output, gets silence.
    if (inputBuffer.getNumSamples() < maxBlock || buffer.getNumChannels() < 2)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    // From here on the engine may read published objects; the epoch tells the
    // message thread when it has stopped, and what it keeps for the next block.
    audioEpoch.beginBlock();
    // The destructor runs on every way out from here, including the early return for an empty
    // block, so each beginBlock gets its endBlock.
    const struct EndOfBlock
    {
        VellBrisancaProcessor& p;
        ~EndOfBlock() { p.publishHeldSounds(); }
    } endOfBlock { *this };

    // One reading per block: the player and the engine get their values from this copy, so a
    // parameter moved meanwhile counts from the next block.
    for (int i = 0; i < numParams; ++i)
        snapshot[(size_t) i] = rawValues[(size_t) i]->load (std::memory_order_relaxed);

    auto transport = readTransport();

    // The block's events live in the processor's own reserved buffer, so the
    // player's and the keyboard's notes never grow the host's buffer here.
    filterMidi (midi);
    midi.clear();
    auto& blockMidi = midiScratch;

    applyMidiMap (blockMidi);
    midiMap->overlayMoves (snapshot.data()); // controllers are heard at once, published by the timer
    // Copied after the overlay, so the engine hears controller moves in this same block.
    std::copy (snapshot.begin(), snapshot.end(), std::begin (engine.params));
    // Comes after the MIDI map, so the player's own events cannot move mapped controls, and before
    // the keyboard, so the keyboard state follows the player's notes too.
    schedulePlayer (player, snapshot, blockMidi, numSamples, transport);

    // A block of no samples still takes the keyboard's notes, at its start.
    keyboardState.processNextMidiBuffer (blockMidi, 0, std::max (numSamples, 1), true);

    if (numSamples == 0)
    {
        // Nothing to render, but a note-off lost here would leave its note hanging.
        engine.takeMidi (blockMidi);
        return;
    }

    const int numInputs = std::min (getTotalNumInputChannels(), 2);
    const auto routing = (int) snapshot[(size_t) P::input_channels];
    // With a mono input both pointers lead to channel 0, so the engine can read two channels
    // either way.
    const float* inputs[2] = { inputBuffer.getReadPointer (0), inputBuffer.getReadPointer (numInputs == 2 ? 1 : 0) };
    const double secondsPerBeat = vell::secondsPerBeat (transport.bpm);
    const bool inputIsClear = buffer.hasBeenCleared(); // the sub-blocks below mark the buffer written
    const bool midiWithinBlock = blockMidi.isEmpty()
                                 || (blockMidi.getFirstEventTime() >= 0 && blockMidi.getLastEventTime() < numSamples);

    // A host may send more than it announced: with maxBlock 512, a block of 1200 samples is
    // rendered as 512, 512 and 176.
    for (int pos = 0; pos < numSamples; pos += maxBlock)
    {
        const int m = std::min (numSamples - pos, maxBlock);

        if (numInputs > 0)
        {
            // The input is copied out first because the host's buffer carries input and output in
            // the same channels, and rendering writes over it.
            for (int ch = 0; ch < numInputs; ++ch)
            {
                if (inputIsClear)
                    inputBuffer.clear (ch, 0, m);
                else
                    inputBuffer.copyFrom (ch, 0, buffer, ch, pos, m);
            }

            // 1 puts the left channel on both sides, 2 the right, and 3 their average, so 0.8 and
            // 0.2 become 0.5 on each. Any other value leaves the stereo input as it is.
            if (numInputs == 2 && routing != 0)
            {
                auto* left = inputBuffer.getWritePointer (0);
                auto* right = inputBuffer.getWritePointer (1);
                if (routing == 1)
                    std::copy (left, left + m, right);
                else if (routing == 2)
                    std::copy (right, right + m, left);
                else if (routing == 3)
                    for (int i = 0; i < m; ++i)
                        left[i] = right[i] = (left[i] + right[i]) * 0.5f;
            }
        }

        // Refers to the host's own memory from pos on, so the engine renders straight into the
        // output without a copy.
        juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), 2, pos, m);

        const juce::MidiBuffer* subMidi = &blockMidi;
        // A block rendered in one piece uses its events directly. Otherwise each piece gets its
        // own, timed from its start: with pieces of 512, an event at 700 lands at 188 in the
        // second. Events timed outside the block match no piece and are dropped.
        if (m < numSamples || ! midiWithinBlock)
        {
            subBlockMidi.clear();
            for (const auto metadata : blockMidi)
                if (metadata.samplePosition >= pos && metadata.samplePosition < pos + m)
                    subBlockMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - pos);
            subMidi = &subBlockMidi;
        }

        renderSubBlock (sub, numInputs > 0 ? inputs : nullptr, numInputs, *subMidi, transport);

        // Moves the position on by the beats just rendered, so the next piece does not start at
        // the block's beat again: 512 samples at 48000 Hz and 0.5 seconds per beat are 512 /
        // 24000, about 0.021 beats.
        transport.ppqPosition += m / (sampleRate * secondsPerBeat);
    }

    // The engine renders two channels only; further ones would keep whatever the host left in
    // them.
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}

//==============================================================================
void VellBrisancaProcessor::timerCallback()
{
    upkeep (millisecondCounter());
}

// The host's waiting requests go first, so the other steps work from what it asked for; if they
// cannot finish yet, the next tick tries again. The state copy is published near the end, so it
// includes what this tick changed.
void VellBrisancaProcessor::upkeep (juce::uint32 nowMs)
{
    carryOutHostRequest();
    ensureTimeEffects();
    followShore (nowMs);
    installPendingHybrid();
    replayTake (nowMs);
    collectTakes();
    takeMidiResults();
    runChords();
    updateTempoAnalysis (nowMs);
    freeRetired (nowMs);
    publishStateMembers();
    followRefusedHostState();
}

void VellBrisancaProcessor::updateTempoAnalysis (juce::uint32 nowMs)
{
    // Replaced analyses go first, so one replaced in this tick lives at least until the next.
    retiredWarps.freeReleased (nowMs, audioEpoch);

    // warpVersion starts at -1 and rootVersion at 0, so the first tick analyses even without a
    // sound. After that, only a new rootVersion leads to another analysis.
    if (rootVersion == warpVersion)
        return;

    warpVersion = rootVersion;
    std::unique_ptr<const WarpInfo> info = analyseTempo (root, engine.tempo.load());
    // The new analysis is published before the old one is retired, so no later block can pick up
    // the old pointer. A block under way may still be reading it, which is why it is retired and
    // not deleted.
    engine.warp.exchange (info.get());
    retiredWarps.retire (std::move (warpInfo), nowMs, audioEpoch);
    warpInfo = std::move (info);
}

void VellBrisancaProcessor::takeMidiResults()
{
    midiMap->publishMoves();

    // Holds the learned slot plus one, with 0 for none; the exchange makes sure each is reported
    // once. Slots run 128 to a channel: 130 means slot 129, which is CC 1 on channel 2.
    const int learned = midiMap->lastLearned.exchange (0);
    if (learned > 0)
    {
        const int slot = learned - 1;
        // Links are stored one above their target too, hence the link - 1 below.
        const int link = midiMap->links[(size_t) slot].load();
        midiMap->saveDefault();
        postStatus ("MIDI  |  " + describeMidiTarget (link - 1) + "  <  CC " + juce::String (slot % 128)
                    + ", CHANNEL " + juce::String (slot / 128 + 1));
    }

    // Both are emptied as they are read, so a request is carried out once. The program is loaded
    // before the action, so NEXT PRESET in the same tick steps from the new program.
    const int program = midiMap->pendingProgram.exchange (-1);
    const int action = midiMap->pendingAction.exchange (-1);

    if (program >= 0 && program < getNumPrograms())
    {
        // Not a pick from the menu, so INIT chosen over MIDI leaves the sounds in place.
        loadFactoryPreset (program, false);
        postStatus ("MIDI  |  PROGRAM " + juce::String (program) + "  |  " + inCapitals (presetName));
    }

    if (action == (int) MidiAction::take)
        toggleTake();
    else if (action == (int) MidiAction::random)
        randomRequested = true;
    else if (action == (int) MidiAction::nextPreset)
        stepFactoryPreset (1);
    else if (action == (int) MidiAction::previousPreset)
        stepFactoryPreset (-1);
    else if (action == (int) MidiAction::newChords)
        newChordIdea();
    else if (action == (int) MidiAction::useTake)
        useTake();
}

void VellBrisancaProcessor::freeRetired (juce::uint32 nowMs)
{
    retiredRoots.freeReleased (nowMs, audioEpoch);
}

void VellBrisancaProcessor::postStatus (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

//==============================================================================
void VellBrisancaProcessor::setValues (const std::array<float, numParams>& values, bool newTransaction)
{
    // Changes still waiting in the parameter store are flushed into the old step before the new
    // one opens; otherwise undoing this change would take them back as well. Without
    // newTransaction the values join the step the caller has open.
    if (newTransaction)
    {
        recordParameterChanges();
        undoManager.beginNewTransaction (juce::String());
    }

    for (size_t i = 0; i < (size_t) numParams; ++i)
        setPlainValue ((int) i, values[i]);

    recordParameterChanges();
}

// The value is noted for changeWhole before the check for an unchanged parameter, so a write can
// be noted even when this returns false.
bool VellBrisancaProcessor::setPlainValue (int index, float plain)
{
    auto* param = params[(size_t) index];
    const float normalised = param->convertTo0to1 (plain);

    // A value stored through the normalised range comes back a few ulps away
    // from the one asked for; asking for it again changes nothing either.
    const auto holds = [&] (float value) { return std::abs (value - plain) <= 1.0e-6f || param->convertFrom0to1 (normalised) == value; };

    // What a whole change sets apart from what stood before it is its own,
    // even where a host's write got there first.
    // A write back to what stood counts too once it set the row otherwise before.
    if (changesUnderWay > 0
        && (! holds (changeBefore[(size_t) index])
            || std::any_of (changeWrites.begin(), changeWrites.end(), [index] (const auto& w) { return w.first == index; })))
        changeWrites.emplace_back (index, plain);

    if (holds (rawValues[(size_t) index]->load()))
        return false;

    // The gesture tells the host where the change begins and ends, as it would for a control moved
    // by hand.
    param->beginChangeGesture();
    param->setValueNotifyingHost (normalised);
    param->endChangeGesture();
    return true;
}

void VellBrisancaProcessor::recordParameterChanges()
{
    // The parameter store writes changes into the undo history from its own
    // timer; reading its state flushes them now, into the transaction open now.
    valueTreeState.copyState();
}

juce::String VellBrisancaProcessor::describeMidiTarget (int target) const
{
    // Codes below actionBase are parameter rows, the rest are actions counted from it: actionBase
    // + 5 gives "NEW CHORDS". A code that fits neither gives an empty text.
    if (target < vell::MidiMap::actionBase)
        return target >= 0 && target < numParams ? inCapitals (specs()[(size_t) target].name) : juce::String();
    return getMidiActionName (target - vell::MidiMap::actionBase);
}

juce::String VellBrisancaProcessor::getMidiActionName (int action)
{
    return action >= 0 && action < (int) std::size (midiActionNames) ? juce::String (midiActionNames[action])
                                                                      : juce::String();
}

// The function JUCE's plugin wrappers call for a new instance, which the caller then owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VellBrisancaProcessor();
}
