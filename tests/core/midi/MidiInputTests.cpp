// MIDI fed through processBlock: learned controllers, foot-switch actions, program changes and
// the messages that must change nothing.

#include "PresetRecords.h"
#include "TestSupport.h"

#include "core/midi/MidiControl.h"
#include "core/parameters/ParameterRegistry.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using namespace suvel;

// The MIDI input reads time through `fakeClock`, so tests advance it by hand. Nothing resets it
// between tests, so it only grows.
double fakeTime = 0.0;
double fakeClock() { return fakeTime; }

/** A processor with a preset list of its own, ready to play, whose MIDI goes through processBlock. */
struct MidiFixture : public ::testing::Test
{
    test::TemporaryFolder library;
    // Twenty generated presets, so program numbers 0 to 19 each have a preset and higher ones fall
    // past the end.
    std::unique_ptr<SuvelProcessor> processor = test::makeProcessor (library.getFile(), test::makePresetList (20));
    MidiControl& midi = processor->getMidiControl();

    void SetUp() override
    {
        processor->prepareToPlay (48000.0, 64);
        // Set after `prepareToPlay`, so that the input reads the fake clock for everything that
        // follows.
        midi.getInput().clock = &fakeClock;
    }

    void TearDown() override { processor->releaseResources(); }

    /** One block holding these messages, then the message thread's turn. */
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        // Messages sit at sample positions 0, 1, 2 and so on, wrapping at 64, so up to 64 messages
        // keep the order given.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer block;
        int position = 0;

        for (const auto& m : messages)
            block.addEvent (m, position++ % 64);

        processor->processBlock (buffer, block);
        // After processing, the block must hold no events: MIDI is consumed, never passed on.
        EXPECT_TRUE (block.isEmpty()); // nothing leaves the plug-in
        // Runs the message thread's share of the work on events the audio thread queued; learning,
        // actions and program changes are checked only after this call.
        midi.handlePendingEvents();
    }

    // Learns by sending the controller with value 0 while learning. The target becoming invalid
    // afterwards shows the controller was taken.
    void learn (const MidiTarget& target, int controller, int channel)
    {
        midi.beginLearning (target);
        send ({ juce::MidiMessage::controllerEvent (channel, controller, 0) });
        ASSERT_FALSE (midi.getLearningTarget().isValid());
    }

    float value (int index) const { return processor->getSound().getParameterValue (index); }
    int currentPreset() const { return processor->getLibrary().getCurrentPreset().index; }
};

// Returns the first MIDI-controllable parameter that the predicate accepts, or -1 when none does;
// callers assert the result is not negative.
int firstHostParameterWith (bool (*wanted) (const Parameter&))
{
    const auto& registry = parameterRegistry();

    for (int i = 0; i < numParameters; ++i)
        if (isMidiParameter (i) && wanted (registry[(size_t) i]))
            return i;

    return -1;
}

//==============================================================================
TEST_F (MidiFixture, LearnedControllerSpansTheRangeOnItsChannelOnly)
{
    const int index = indexOfParameter ("amp.gain");
    const auto& entry = parameterRegistry()[(size_t) index];
    const auto range = entry.range();
    // Learns controller 20 on channel 3 for `amp.gain`.
    learn (MidiTarget::parameter (index), 20, 3);

    ASSERT_NE (midi.getMappings().find (MidiTarget::parameter (index)), nullptr);
    EXPECT_EQ (midi.getMappings().find (MidiTarget::parameter (index))->controller, 20);

    // 0 and 127 reach the ends of the range. 64 is normalised to 64/127 ≈ 0.504, then converted
    // and snapped like a host value. The tolerance below is 0.1% of the span.
    const struct { int controllerValue; float expected; } cases[] = {
        { 0, entry.minimum },
        { 64, range.snapToLegalValue (range.convertFrom0to1 (64.0f / 127.0f)) },
        { 127, entry.maximum },
    };

    for (const auto& c : cases)
    {
        send ({ juce::MidiMessage::controllerEvent (3, 20, c.controllerValue) });
        EXPECT_NEAR (value (index), c.expected, 1.0e-3f * (entry.maximum - entry.minimum)) << "value " << c.controllerValue;
    }

    // The same controller on other channels, and another controller on this one, change nothing.
    send ({ juce::MidiMessage::controllerEvent (2, 20, 0), juce::MidiMessage::controllerEvent (4, 20, 0),
            juce::MidiMessage::controllerEvent (3, 21, 0) });
    // Still at the maximum left by the last case's value of 127.
    EXPECT_FLOAT_EQ (value (index), entry.maximum);
}

TEST_F (MidiFixture, ChoicesAndSwitchesStepInEqualBands)
{
    // Needs at least three choices so that bands other than the two of a switch are exercised.
    const int choice = firstHostParameterWith ([] (const Parameter& p) { return p.choices.size() >= 3; });
    const int toggle = firstHostParameterWith ([] (const Parameter& p) { return p.unit == "bool"; });
    ASSERT_GE (choice, 0);
    ASSERT_GE (toggle, 0);
    learn (MidiTarget::parameter (choice), 30, 1);
    learn (MidiTarget::parameter (toggle), 31, 1);

    const int n = parameterRegistry()[(size_t) choice].choices.size();

    for (int v = 0; v < 128; ++v)
    {
        send ({ juce::MidiMessage::controllerEvent (1, 30, v), juce::MidiMessage::controllerEvent (1, 31, v) });
        // The 128 values split into equal bands by integer division. With n = 3, values 0–42 give
        // 0, 43–85 give 1 and 86–127 give 2.
        EXPECT_FLOAT_EQ (value (choice), (float) (v * n / 128)) << "value " << v;
        // A switch works like two bands: 0–63 is off and 64–127 is on.
        EXPECT_FLOAT_EQ (value (toggle), v >= 64 ? 1.0f : 0.0f) << "value " << v;
    }
}

TEST_F (MidiFixture, LearningTakesTheNextLearnableControllerAndCanBeCancelled)
{
    const auto target = MidiTarget::parameter (indexOfParameter ("amp.bass"));
    midi.beginLearning (target);

    // Bank selects and channel mode messages are never learned; nor do they count as the next one.
    send ({ juce::MidiMessage::controllerEvent (1, 0, 1), juce::MidiMessage::controllerEvent (1, 32, 1),
            juce::MidiMessage::controllerEvent (1, 123, 0), juce::MidiMessage::noteOn (1, 60, 1.0f) });
    // Still learning the same target, so none of those messages was taken.
    EXPECT_EQ (midi.getLearningTarget(), target);

    // Of two learnable controllers in one block, only the first is learned.
    send ({ juce::MidiMessage::controllerEvent (5, 7, 100), juce::MidiMessage::controllerEvent (5, 8, 100) });
    ASSERT_NE (midi.getMappings().find (target), nullptr);
    EXPECT_EQ (midi.getMappings().find (target)->controller, 7);
    EXPECT_EQ (midi.getMappings().find (target)->channel, 5);

    // A second learn of the same controller moves it to the new target.
    const auto other = MidiTarget::parameter (indexOfParameter ("amp.treble"));
    // Controller 7 on channel 5 now belongs to `other`, and the mapping for `target` is gone.
    learn (other, 7, 5);
    EXPECT_EQ (midi.getMappings().find (target), nullptr);
    EXPECT_EQ (midi.getMappings().mappings.size(), 1u);

    midi.beginLearning (target);
    midi.cancelLearning();
    // Learning was cancelled, so this controller maps to nothing.
    send ({ juce::MidiMessage::controllerEvent (5, 9, 100) });
    EXPECT_EQ (midi.getMappings().find (target), nullptr);

    midi.forget (other);
    EXPECT_TRUE (midi.getMappings().mappings.empty());
}

//==============================================================================
struct ActionCounter : public MidiControl::Listener
{
    // One count per action, indexed by the action's enum value.
    int fired[numMidiActions] {};
    void midiActionFired (MidiAction a) override { ++fired[(int) a]; }
};

TEST_F (MidiFixture, EachFootSwitchActionFiresOncePerPress)
{
    ActionCounter counter;
    midi.addListener (&counter);

    // Each action gets its own controller, 80 plus its enum value, on channel 1.
    for (int a = 0; a < numMidiActions; ++a)
        learn (MidiTarget::action ((MidiAction) a), 80 + a, 1);

    // Starts at preset 5 so that both next and previous have somewhere to go.
    processor->getSound().applyPreset (5);
    const auto press = [&] (MidiAction a)
    {
        // A switch pedal's press and release, with a bounce that stays above the middle.
        fakeTime += 500.0;
        // The bounce down to 100 stays above the middle, so it is not a second press. The release
        // to 0 comes in a separate block.
        send ({ juce::MidiMessage::controllerEvent (1, 80 + (int) a, 127), juce::MidiMessage::controllerEvent (1, 80 + (int) a, 100),
                juce::MidiMessage::controllerEvent (1, 80 + (int) a, 127) });
        send ({ juce::MidiMessage::controllerEvent (1, 80 + (int) a, 0) });
    };

    press (MidiAction::nextPreset);
    // 5 → 6 with one next, then 6 → 4 with two previous.
    EXPECT_EQ (currentPreset(), 6);
    press (MidiAction::previousPreset);
    press (MidiAction::previousPreset);
    EXPECT_EQ (currentPreset(), 4);

    const bool bypassed = value (ParameterIndex::globalBypass) > 0.5f;
    press (MidiAction::bypass);
    EXPECT_NE (value (ParameterIndex::globalBypass) > 0.5f, bypassed);

    const bool clicking = processor->getAudioPath().getSharedControls().metronomeEnabled.load();
    press (MidiAction::metronome);
    EXPECT_NE (processor->getAudioPath().getSharedControls().metronomeEnabled.load(), clicking);

    press (MidiAction::tuner);

    // Three taps 500 ms apart: 120 BPM on the internal tempo.
    for (int i = 0; i < 3; ++i)
        press (MidiAction::tapTempo);
    // Each press comes 500 ms after the last, and 60000 / 500 = 120 BPM. Tapping also raises the
    // tempo source above 0.5.
    EXPECT_NEAR (value (ParameterIndex::tempoBpm), 120.0f, 0.01f);
    EXPECT_GT (value (ParameterIndex::tempoSource), 0.5f);

    // Listed in MidiAction order. Overall there were two previous presses, three taps and one
    // press of each other action.
    const int expected[numMidiActions] = { 2, 1, 3, 1, 1, 1 };
    for (int a = 0; a < numMidiActions; ++a)
        EXPECT_EQ (counter.fired[a], expected[a]) << midiTargetName (MidiTarget::action ((MidiAction) a));

    // Removed before `counter` goes out of scope.
    midi.removeListener (&counter);
}

//==============================================================================
TEST_F (MidiFixture, ProgramChangesLoadFromAllPresetsWithBankSelect)
{
    send ({ juce::MidiMessage::programChange (1, 7) });
    // Preset names count from 1, so program 7 loads "Test Sound 8".
    EXPECT_EQ (currentPreset(), 7);
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Test Sound 8");

    // The bank stays selected for the programs after it.
    processor->getSound().applyPreset (0);
    // Bank 1 with program 2 is program 130. That is past the 20 presets, so the current preset
    // stays at 0 and the status names the number and the list.
    send ({ juce::MidiMessage::controllerEvent (1, 0, 1), juce::MidiMessage::programChange (1, 2) });
    EXPECT_EQ (currentPreset(), 0) << "program 130 of 20 presets";
    EXPECT_TRUE (midi.getStatusText().contains ("130")) << midi.getStatusText();
    EXPECT_TRUE (midi.getStatusText().contains ("All presets")) << midi.getStatusText();

    // Setting bank select back to 0 returns to the first 128 programs.
    send ({ juce::MidiMessage::controllerEvent (1, 0, 0), juce::MidiMessage::programChange (1, 19) });
    EXPECT_EQ (currentPreset(), 19);

    // CC 32 makes the bank the pair of both.
    send ({ juce::MidiMessage::controllerEvent (1, 0, 0), juce::MidiMessage::controllerEvent (1, 32, 0),
            juce::MidiMessage::programChange (1, 3) });
    EXPECT_EQ (currentPreset(), 3);
}

TEST_F (MidiFixture, ProgramChangesWalkAPlaylistInItsOwnOrder)
{
    auto& library = processor->getLibrary();
    const auto presets = library.getPresets();

    // The playlist order is the order the entries were added: 12, then 3, then 17.
    for (int position : { 12, 3, 17 })
        ASSERT_TRUE (library.togglePlaylistEntry (0, presets[position]["id"].toString()));

    midi.setProgramList (library.getPlaylists()[0]["name"].toString());

    // Program n picks the nth playlist entry, not the nth preset.
    send ({ juce::MidiMessage::programChange (1, 0) });
    EXPECT_EQ (currentPreset(), 12);
    send ({ juce::MidiMessage::programChange (1, 2) });
    EXPECT_EQ (currentPreset(), 17);
    send ({ juce::MidiMessage::programChange (1, 3) });
    // Program 3 is past the playlist's three entries, so preset 17 stays loaded and the status
    // says why.
    EXPECT_EQ (currentPreset(), 17);
    EXPECT_TRUE (midi.getStatusText().contains ("past the end")) << midi.getStatusText();
}

TEST_F (MidiFixture, TheListenChannelFiltersEverything)
{
    const int index = indexOfParameter ("amp.gain");
    learn (MidiTarget::parameter (index), 20, 2);
    midi.setListenChannel (2);

    send ({ juce::MidiMessage::controllerEvent (2, 20, 0) });
    // Records the minimum reached on channel 2, to compare against after the channel-3 messages.
    const auto atMinimum = value (index);
    // Channel 3 is outside the listen channel, so neither the controller nor the program change
    // may act.
    send ({ juce::MidiMessage::controllerEvent (3, 20, 127), juce::MidiMessage::programChange (3, 5) });
    EXPECT_EQ (value (index), atMinimum);
    EXPECT_NE (currentPreset(), 5);

    send ({ juce::MidiMessage::programChange (2, 5) });
    EXPECT_EQ (currentPreset(), 5);
}

TEST_F (MidiFixture, MessagesThatAskForNothingChangeNothing)
{
    for (int a = 0; a < numMidiActions; ++a)
        learn (MidiTarget::action ((MidiAction) a), 80 + a, 1);
    // Mappings exist on channel 1, so an ignored message cannot be excused by there being nothing
    // to map to.
    learn (MidiTarget::parameter (indexOfParameter ("amp.gain")), 20, 1);

    processor->getSound().applyPreset (4);
    const auto before = processor->getSound().getParameterValues();
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };

    // Covers system messages, notes, pitch wheel, both aftertouch kinds, clock and transport. It
    // also sends bank selects with no program change after them, and two channel mode controllers.
    send ({ juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), juce::MidiMessage::noteOn (1, 60, 1.0f),
            juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::aftertouchChange (1, 60, 90),
            juce::MidiMessage::channelPressureChange (1, 90), juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart(),
            juce::MidiMessage::controllerEvent (1, 0, 3), juce::MidiMessage::controllerEvent (1, 32, 3),
            juce::MidiMessage::controllerEvent (1, 123, 0), juce::MidiMessage::controllerEvent (1, 121, 0) });

    // Out-of-range data bytes, as a raw message would carry them.
    const juce::uint8 wrongController[] = { 0xb0, 20, 0x90 };
    // Its program byte is above 127, as is the controller message's value byte above it; neither
    // message may act.
    const juce::uint8 wrongProgram[] = { 0xc0, 0x85 };
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer raw;
    raw.addEvent (wrongController, 3, 0);
    raw.addEvent (wrongProgram, 2, 1);
    processor->processBlock (buffer, raw);
    midi.handlePendingEvents();

    // Every parameter value is compared as a whole, not just the learned one.
    EXPECT_EQ (processor->getSound().getParameterValues(), before);
    EXPECT_EQ (currentPreset(), 4);
}

TEST_F (MidiFixture, ABurstDropsWhatTheQueueCannotHoldAndChangesNothingElse)
{
    const int index = indexOfParameter ("amp.gain");
    learn (MidiTarget::parameter (index), 20, 1);
    learn (MidiTarget::action (MidiAction::metronome), 21, 1);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer burst;

    for (int i = 0; i < 10000; ++i)
    {
        // Spreads the 10000 events over samples 0–127 in order, about 78 per sample.
        const int position = i * 128 / 10000;

        // Even events alternate controller 21 between 127 and 0, giving 2500 presses and 2500
        // releases of the metronome switch. Odd events sweep controller 20.
        if (i % 2 == 0)
            burst.addEvent (juce::MidiMessage::controllerEvent (1, 21, (i / 2) % 2 == 0 ? 127 : 0), position);
        else
            burst.addEvent (juce::MidiMessage::controllerEvent (1, 20, i % 128), position);
    }
    // This last event sets the parameter's final value to 127.
    burst.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 127);

    const bool clicking = processor->getAudioPath().getSharedControls().metronomeEnabled.load();
    processor->processBlock (buffer, burst);

    // The parameter took the last value; of the 2500 presses the queue held what it could.
    EXPECT_FLOAT_EQ (value (index), parameterRegistry()[(size_t) index].maximum);
    // The value is read before `handlePendingEvents`, so it was applied during `processBlock`.
    // Only presses count as dropped here.
    EXPECT_EQ (midi.getInput().droppedEvents.load(), 2500 - MidiEventQueue::capacity);
    midi.handlePendingEvents();
    // The metronome ends where it started only if the number of presses the queue held is even.
    EXPECT_EQ (processor->getAudioPath().getSharedControls().metronomeEnabled.load(), clicking); // an even number of toggles

    // The audio output must stay finite through the burst.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

} // namespace
