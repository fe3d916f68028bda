// The audio callback, driven directly: sub-blocks, transport, MIDI filtering,
// controller links and input routing, as the engine receives them.
#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/PlayHeads.h"

#include <gtest/gtest.h>

using vell::brisanca::P;
using vell::testkit::FixedPlayHead;

namespace
{
// Records what each engine call receives instead of rendering.
class RecordingProcessor : public VellBrisancaProcessor
{
public:
    // Holds copies, so tests can read a call after processBlock has returned and its buffers are
    // gone.
    struct Call
    {
        int numSamples = 0;
        int numInputs = 0;
        std::vector<std::pair<int, juce::MidiMessage>> events;
        Transport transport;
        std::vector<float> left, right;
    };

    // Overriding this keeps the real engine out of the callback, so no voice ever starts here. A
    // test that needs voices has to use VellBrisancaProcessor itself.
    void renderSubBlock (juce::AudioBuffer<float>& output, const float* const* input, int numInputs,
                         const juce::MidiBuffer& midi, const Transport& transport) override
    {
        Call call;
        call.numSamples = output.getNumSamples();
        call.numInputs = numInputs;
        call.transport = transport;
        for (const auto m : midi)
            call.events.emplace_back (m.samplePosition, m.getMessage());
        // A null input leaves left and right empty, which the disabled-input test relies on. When
        // it is not null, channels 0 and 1 are both read, whatever numInputs says.
        if (input != nullptr)
        {
            call.left.assign (input[0], input[0] + call.numSamples);
            call.right.assign (input[1], input[1] + call.numSamples);
        }
        calls.push_back (std::move (call));
        // Nothing is rendered, so the output is silenced rather than left with whatever it held.
        output.clear();
    }

    std::vector<Call> calls;
};

struct Fixture
{
    // The block size given here is the longest sub-block: a longer buffer reaches the recorder as
    // several calls.
    Fixture (int block = 512) { processor.prepareToPlay (48000.0, block); }

    // Takes the MIDI by value, so the caller's buffer survives and can be compared or used again.
    // Calls pile up in the recorder from one run to the next.
    void run (int numSamples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        processor.processBlock (buffer, midi);
        // processBlock must use up the MIDI it is given, so none of it is left as the plugin's
        // output. This is checked for a block of no samples too.
        EXPECT_TRUE (midi.isEmpty());
    }

    std::vector<int> notesReceived() const
    {
        std::vector<int> channels;
        for (const auto& call : processor.calls)
            for (const auto& [pos, msg] : call.events)
                channels.push_back (msg.getChannel());
        return channels;
    }

    RecordingProcessor processor;
};
} // namespace

TEST (ProcessorCallback, LongBlocksReachTheEngineInPreparedSubBlocks)
{
    Fixture f;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    // Lies past the first 512 samples, so it has to land in the second sub-block.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 600);
    f.run (1000, midi);

    ASSERT_EQ (f.processor.calls.size(), 2u);
    EXPECT_EQ (f.processor.calls[0].numSamples, 512);
    EXPECT_EQ (f.processor.calls[1].numSamples, 488);
    ASSERT_EQ (f.processor.calls[0].events.size(), 1u);
    EXPECT_EQ (f.processor.calls[0].events[0].first, 10);
    ASSERT_EQ (f.processor.calls[1].events.size(), 1u);
    // Positions are counted from the start of their own sub-block: 600 - 512 = 88.
    EXPECT_EQ (f.processor.calls[1].events[0].first, 88);
    EXPECT_TRUE (f.processor.calls[1].events[0].second.isNoteOff());

    // No play head: 120 BPM, 4 quarters per bar, not playing, the position
    // advanced by the first sub-block's length in beats.
    const auto& t0 = f.processor.calls[0].transport;
    const auto& t1 = f.processor.calls[1].transport;
    EXPECT_EQ (t0.bpm, 120.0);
    EXPECT_EQ (t0.quartersPerBar, 4.0);
    EXPECT_FALSE (t0.isPlaying);
    EXPECT_EQ (t0.ppqPosition, 0.0);
    // At 120 BPM a beat lasts 0.5 s, or 24000 samples at 48 kHz, so the second call starts 512 /
    // 24000 of a beat in, about 0.0213.
    EXPECT_DOUBLE_EQ (t1.ppqPosition, 512.0 / (48000.0 * 0.5));
    EXPECT_EQ (t1.bpm, 120.0);

    // The recorder still holds the two earlier calls, so it is emptied before checking that a
    // block of no samples makes no engine call.
    f.processor.calls.clear();
    f.run (0);
    EXPECT_TRUE (f.processor.calls.empty());
}

TEST (ProcessorCallback, EventsOutsideTheBlockNeverReachTheEngineWhateverTheBlockSize)
{
    // 300 samples fit one sub-block; 1000 are split into 512 + 488.
    for (const int n : { 300, 1000 })
    {
        Fixture f;
        juce::MidiBuffer midi;
        // One event before the block, one on its first and last samples, one just past the end and
        // one far past it. Only the two inside may arrive.
        for (const int position : { -5, 0, n - 1, n, n + 100 })
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 1), position);
        f.run (n, midi);

        std::vector<int> positions;
        // The length of the calls already walked turns a sub-block position back into a block
        // position. With n = 1000 the last event arrives at 487 in the second call, and 512 + 487
        // = 999.
        int offset = 0;
        for (const auto& call : f.processor.calls)
        {
            for (const auto& [pos, msg] : call.events)
                positions.push_back (offset + pos);
            offset += call.numSamples;
        }
        EXPECT_EQ (positions, (std::vector<int> { 0, n - 1 })) << n << " samples";
    }
}

TEST (ProcessorCallback, ANoteOffInABlockOfNoSamplesStillEndsTheNote)
{
    // By the host's MIDI and by the on-screen keyboard.
    for (const bool onScreen : { false, true })
    {
        // The real processor, not the recorder, since the check looks at the engine's voices.
        VellBrisancaProcessor p;
        p.prepareToPlay (48000.0, 256);
        const auto block = [&p] (int numSamples, juce::MidiBuffer midi)
        {
            juce::AudioBuffer<float> buffer (2, numSamples);
            buffer.clear();
            p.processBlock (buffer, midi);
        };
        // Counts voices still held on note 60. One that is active but no longer gated is not
        // counted, so a release that is still sounding does not fail the test.
        const auto gated = [&p]
        {
            int count = 0;
            for (const auto& v : p.engine.voices)
                count += v.active && v.gate && v.note == 60 ? 1 : 0;
            return count;
        };

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        block (256, on);
        ASSERT_EQ (gated(), 1);

        juce::MidiBuffer off;
        // For the on-screen case the MIDI buffer stays empty, so the release can only come by way
        // of keyboardState.
        if (onScreen)
            p.keyboardState.noteOff (1, 60, 0.0f);
        else
            off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        block (0, off);
        // An ordinary block follows before the check, so the note may end in either block, but the
        // release must not be lost with the empty one.
        block (256, {});
        EXPECT_EQ (gated(), 0) << (onScreen ? "on-screen keyboard" : "host MIDI");
    }
}

TEST (ProcessorCallback, HostTransportIsTakenWhenGiven)
{
    struct Case
    {
        int numerator, denominator;
        double quartersPerBar;
    };
    // Quarters per bar are numerator * 4 / denominator: 6/8 gives 3 and 7/4 gives 7. A denominator
    // of 0 cannot be divided by and falls back to 4.
    for (const auto c : { Case { 6, 8, 3.0 }, Case { 3, 0, 4.0 }, Case { 7, 4, 7.0 } })
    {
        Fixture f;
        FixedPlayHead head;
        head.info.setBpm (90.0);
        head.info.setPpqPosition (16.0);
        head.info.setIsPlaying (true);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { c.numerator, c.denominator });
        f.processor.setPlayHead (&head);
        f.run (256);
        ASSERT_EQ (f.processor.calls.size(), 1u);
        const auto& t = f.processor.calls[0].transport;
        EXPECT_EQ (t.bpm, 90.0);
        EXPECT_EQ (t.ppqPosition, 16.0);
        EXPECT_TRUE (t.isPlaying);
        EXPECT_EQ (t.quartersPerBar, c.quartersPerBar) << c.numerator << "/" << c.denominator;
        // The head is declared after the fixture and so destroyed first; clearing the pointer
        // keeps the processor from holding one to a dead object.
        f.processor.setPlayHead (nullptr);
    }
}

TEST (ProcessorCallback, AHostTempoOutsideTheUsableRangeAdvancesThePositionAsTheEngineHearsIt)
{
    struct Case
    {
        double bpm;
        double secondsPerBeat;
    };
    // The tempo is held between 20 and 400 BPM: 1e9 becomes 400, or 0.15 s per beat, and 5 becomes
    // 20, or 3 s. Infinity and NaN count as 120, and 90 is used as it is.
    for (const auto c : { Case { 1.0e9, 0.15 }, Case { std::numeric_limits<double>::infinity(), 0.5 },
                          Case { std::nan (""), 0.5 }, Case { 5.0, 3.0 }, Case { 90.0, 60.0 / 90.0 } })
    {
        Fixture f;
        FixedPlayHead head;
        head.info.setBpm (c.bpm);
        f.processor.setPlayHead (&head);
        // Longer than the 512 prepared, because the advance only shows in the position the second
        // call receives.
        f.run (1000);
        ASSERT_EQ (f.processor.calls.size(), 2u);
        EXPECT_DOUBLE_EQ (f.processor.calls[1].transport.ppqPosition, 512.0 / (48000.0 * c.secondsPerBeat)) << c.bpm;
        f.processor.setPlayHead (nullptr);
    }
}

TEST (ProcessorCallback, ChannelAndProgramChangeFilter)
{
    auto block = []
    {
        juce::MidiBuffer midi;
        // The program change shares channel 3 with the second note, so the channel filter lets it
        // through. The clock message belongs to no channel. Each event has its own position, so a
        // shifted one would show.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOn (3, 62, 0.8f), 1);
        midi.addEvent (juce::MidiMessage::programChange (3, 7), 2);
        midi.addEvent (juce::MidiMessage::midiClock(), 3);
        return midi;
    };

    {
        Fixture f; // OMNI with program changes: everything passes
        f.run (64, block());
        ASSERT_EQ (f.processor.calls.size(), 1u);
        EXPECT_EQ (f.processor.calls[0].events.size(), 4u);
        // The callback only leaves the program number here for the timer to pick up.
        EXPECT_EQ (f.processor.midiMap->pendingProgram.load(), 7);
    }
    {
        Fixture f; // channel 3: the note on channel 1 is dropped, the clock passes
        f.processor.midiChannel = 3;
        f.run (64, block());
        const auto& events = f.processor.calls[0].events;
        ASSERT_EQ (events.size(), 3u);
        EXPECT_EQ (events[0].second.getNoteNumber(), 62);
        EXPECT_TRUE (events[1].second.isProgramChange());
        // Dropping the first note must not move the events after it: the program change is now
        // second but stays at sample 2.
        EXPECT_EQ (events[1].first, 2);
        EXPECT_EQ (events[2].second.getRawData()[0], 0xf8);
    }
    {
        Fixture f; // program changes off: dropped, and nothing is handed to the timer
        f.processor.programChange = false;
        f.run (64, block());
        const auto& events = f.processor.calls[0].events;
        ASSERT_EQ (events.size(), 3u);
        for (const auto& [pos, msg] : events)
            EXPECT_FALSE (msg.isProgramChange());
        // -1 means no program is waiting.
        EXPECT_EQ (f.processor.midiMap->pendingProgram.load(), -1);
    }
}

TEST (ProcessorCallback, ControllerLinksThroughTheCallback)
{
    Fixture f;
    auto& map = *f.processor.midiMap;
    // Sends one controller value in a block of its own, so each value is handled before the next
    // arrives.
    auto cc = [&f] (int channel, int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
        f.run (32, midi);
    };

    // A learn takes the first controller on any channel, even at value 0, and
    // the controller still reaches the engine.
    auto* target = f.processor.params[P::position];
    const float before = target->getValue();
    map.learnTarget = P::position;
    cc (5, 21, 0);
    EXPECT_EQ (map.learnTarget.load(), -1);
    // A slot stores the parameter's index plus one, and the channel is part of the slot, so the
    // same controller on another channel is a separate link.
    EXPECT_EQ (map.links[(size_t) vell::MidiMap::slotOf (5, 21)].load(), P::position + 1);
    // The value that teaches the link does not also move the parameter.
    EXPECT_EQ (target->getValue(), before);
    ASSERT_EQ (f.processor.calls.back().events.size(), 1u);
    EXPECT_TRUE (f.processor.calls.back().events[0].second.isController());

    // The engine hears the controller in its own block; the parameter, and so
    // the host, hears of it from the timer, off the audio thread.
    cc (5, 21, 127);
    // Controller value 127 is the top of the normalised range, 1.0, which the snapshot holds
    // converted to the parameter's own units.
    EXPECT_EQ (f.processor.snapshot[P::position], target->convertFrom0to1 (1.0f));
    EXPECT_EQ (target->getValue(), before);
    map.publishMoves();
    EXPECT_EQ (target->getValue(), 1.0f);
    EXPECT_EQ (f.processor.rawValues[P::position]->load(), target->convertFrom0to1 (1.0f));

    // A toggle flips only when the value rises through 64.
    auto* toggle = f.processor.params[P::dip1_on];
    map.links[(size_t) vell::MidiMap::slotOf (1, 30)] = P::dip1_on + 1;
    const float start = toggle->getValue();
    std::vector<float> seen;
    // 0 to 100 rises through 64 and flips; 120 is already above and 10 is a fall, so neither does;
    // 10 to 90 rises through it again and flips back.
    for (int v : { 0, 100, 120, 10, 90 })
    {
        cc (1, 30, v);
        // Published after each value, since getValue does not change until then.
        map.publishMoves();
        seen.push_back (toggle->getValue());
    }
    EXPECT_EQ (seen, (std::vector<float> { start, 1.0f - start, 1.0f - start, 1.0f - start, start }));

    // The timer reports the learn and saves the map.
    std::vector<juce::String> status;
    f.processor.onStatus = [&status] (const juce::String& s) { status.push_back (s); };
    // Called by hand in place of the running timer. One line is expected, for the learned link;
    // the toggle's link was written straight into its slot and reports nothing.
    f.processor.timerCallback();
    ASSERT_EQ (status.size(), 1u);
    EXPECT_EQ (status[0], "MIDI  |  " + f.processor.describeMidiTarget (P::position) + "  <  CC 21, CHANNEL 5");
    EXPECT_TRUE (map.defaultFile().existsAsFile());
}

TEST (ProcessorCallback, InputRouting)
{
    struct Case
    {
        int routing;
        float left, right;
    };
    // Routing 0 keeps left and right apart, 1 sends left to both sides, 2 sends right to both, and
    // 3 sends their mean: (0.2 + 0.6) / 2 = 0.4.
    for (const auto c : { Case { 0, 0.2f, 0.6f }, Case { 1, 0.2f, 0.2f }, Case { 2, 0.6f, 0.6f }, Case { 3, 0.4f, 0.4f } })
    {
        // With 64 prepared, 100 samples split into 64 + 36, so the routing is checked in a later
        // sub-block as well as the first.
        Fixture f (64);
        auto* param = f.processor.params[P::input_channels];
        // The host-facing setter takes a value from 0 to 1, so the choice number is converted
        // first.
        param->setValueNotifyingHost (param->convertTo0to1 ((float) c.routing));

        juce::AudioBuffer<float> buffer (2, 100);
        for (int i = 0; i < 100; ++i)
        {
            buffer.setSample (0, i, 0.2f);
            buffer.setSample (1, i, 0.6f);
        }
        juce::MidiBuffer midi;
        // Called directly, since the fixture's run would pass a cleared buffer.
        f.processor.processBlock (buffer, midi);

        ASSERT_EQ (f.processor.calls.size(), 2u);
        for (const auto& call : f.processor.calls)
        {
            // The engine gets two channels even when both carry the same signal.
            EXPECT_EQ (call.numInputs, 2);
            for (int i = 0; i < call.numSamples; ++i)
            {
                ASSERT_FLOAT_EQ (call.left[(size_t) i], c.left) << "routing " << c.routing;
                ASSERT_FLOAT_EQ (call.right[(size_t) i], c.right) << "routing " << c.routing;
            }
        }
    }
}

TEST (ProcessorCallback, DisabledInputGivesTheEngineNoInput)
{
    Fixture f;
    auto layout = f.processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (f.processor.setBusesLayout (layout));
    // The fixture has already prepared the processor with its input on, so it is prepared again
    // for the new layout.
    f.processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    f.processor.processBlock (buffer, midi);
    ASSERT_EQ (f.processor.calls.size(), 1u);
    EXPECT_EQ (f.processor.calls[0].numInputs, 0);
    EXPECT_TRUE (f.processor.calls[0].left.empty());
}
