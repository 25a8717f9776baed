/*
 * Checks what the processor reports to a host and how its parameter setter behaves. The fixture's
 * processor starts with defaults and no preset. Some values at fixed indices are kept by the
 * processor itself rather than by host parameters, and setting one can change others. HostRecorder
 * captures the listener callbacks so the gesture sent for one parameter change can be compared as
 * text. Two lifetime tests build their own processors to check that an unprepared instance writes
 * nothing and where the default library folder goes.
 */
#include "TestSupport.h"

using namespace suvel;
using ProcessorBasics = test::ProcessorFixture;

TEST_F (ProcessorBasics, StartsWithDefaultsAndNoPreset)
{
    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, -1);
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Init");
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "");
    EXPECT_EQ (processor->getLibrary().getTunerReference(), 440);
    EXPECT_EQ (processor->getSound().getVisualVariant(), 0);
    EXPECT_EQ (processor->getLibrary().getRoot(), library.getFile());

    // Index and initial value of every entry the processor keeps itself; each is also checked to
    // have no host parameter.
    const std::pair<int, float> kept[] = { { 22, 0.0f }, { 24, 0.0f }, { 25, 0.0f }, { 27, 1.0f },
                                           { 81, 0.0f }, { 82, 1.0f }, { 83, 1.0f } };
    for (const auto& [index, value] : kept)
    {
        // Kept by the processor itself: no host parameter stands behind them.
        EXPECT_EQ (processor->getSound().getParameterValue (index), value) << index;
        EXPECT_EQ (processor->getSound().getValueTreeState().getParameter (parameterRegistry()[(size_t) index].id), nullptr) << index;
    }

    const auto defaults = defaultParameterValues();
    // Every index, kept or hosted, starts at the registry's default value.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (i), defaults[(size_t) i]) << i;
}

TEST_F (ProcessorBasics, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor->getName(), "Orlavi Suvel");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 30.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    // There is a single program, so asking for program 3 leaves the current program at 0.
    processor->setCurrentProgram (3);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    auto* bypass = processor->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, processor->getSound().getValueTreeState().getParameter ("global.bypass"));

    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorBasics, AcceptsOnlyMonoOrStereoInWithAtLeastAsWideOut)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },       { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },   { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false }, { Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    juce::AudioProcessor::BusesLayout noBuses;
    // A layout with no buses at all is refused, just like a disabled bus.
    EXPECT_FALSE (processor->checkBusesLayoutSupported (noBuses));
}

namespace
{
    /** Records what the host would see of parameter changes. */
    struct HostRecorder : public juce::AudioProcessorListener
    {
        juce::StringArray events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Four decimal places make the recorded normalised value stable to compare as text;
            // for example, 1 is written as 1.0000.
            events.add ("set " + juce::String (index) + " " + juce::String (value, 4));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.add ("begin " + juce::String (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.add ("end " + juce::String (index));
        }
    };
} // namespace

TEST_F (ProcessorBasics, SetParameterValueSnapsAndSendsOneGestureToTheHost)
{
    HostRecorder host;
    processor->addListener (&host);
    // 100 is clamped to the maximum of parameter 0, 24, and the host sees that as the normalised
    // value 1.0 inside one begin/end pair.
    processor->getSound().setParameterValue (0, 100.0f);
    processor->removeListener (&host);

    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (0), 24.0f);
    EXPECT_EQ (host.events.joinIntoString ("|"), "begin 0|set 0 1.0000|end 0");

    processor->getSound().setParameterValue (ParameterIndex::ampGain, 7.04f);
    // 7.04 snaps to 7.0 on the amp.gain step.
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (13), 7.0f);

    processor->getSound().setParameterValue (ParameterIndex::cabHighcut, 8505.0f);
    // 8505 snaps to 8510.
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (33), 8510.0f);

    processor->getSound().setParameterValue (79, 1.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (79), 1.0f);
    // Setting index 79 to 1 is reflected in the host's bypass parameter.
    EXPECT_EQ (processor->getBypassParameter()->getValue(), 1.0f);
}

TEST_F (ProcessorBasics, ProcessorKeptValuesAndTheirSideEffects)
{
    struct Case
    {
        int index;
        float value;
        float stored;
        int expectedVariant;
        float expectedOversampling;
    };
    // The cases run in order on one processor, so each inherits the state the previous one left.
    // For example, oversampling stays at 3 through the last case because only the entry before it
    // set it.
    const Case cases[] = {
        { 22, 1.7f, 2.0f, 2, 1.0f },  // snapped first, then truncated
        { 22, -1.0f, 0.0f, 0, 1.0f },
        { 82, 2.0f, 2.0f, 0, 2.0f },  // quality selects the oversampling factor too
        { 82, 0.0f, 0.0f, 0, 0.0f },
        { 83, 3.0f, 3.0f, 0, 3.0f },  // 8x only through the oversampling entry itself
        { 24, 3.2f, 3.0f, 0, 3.0f },
    };

    for (const auto& c : cases)
    {
        processor->getSound().setParameterValue (c.index, c.value);
        EXPECT_EQ (processor->getSound().getParameterValue (c.index), c.stored) << c.index << " " << c.value;
        EXPECT_EQ (processor->getSound().getVisualVariant(), c.expectedVariant) << c.index << " " << c.value;
        EXPECT_EQ (processor->getSound().getParameterValue (83), c.expectedOversampling) << c.index << " " << c.value;
    }

    // The last write to 82 was 0, and the later writes to 83 and 24 did not change it.
    EXPECT_EQ (processor->getSound().getParameterValue (82), 0.0f); // oversampling never writes back to quality
}

TEST (ProcessorLifetime, DestroyingAnUnpreparedProcessorWritesNothing)
{
    test::TemporaryFolder library;
    {
        auto processor = test::makeProcessor (library.getFile());
        // Without prepareToPlay, the pitch tracker's thread is never started.
        EXPECT_FALSE (processor->getAudioPath().getPitchTracker().isThreadRunning());
    }
    // Checked after the processor goes out of scope, so nothing written at destruction would be
    // missed either.
    EXPECT_EQ (library.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (ProcessorLifetime, DefaultLibraryFolderLivesUnderTheApplicationDataFolder)
{
    // The test run's home is private (see TestMain), so this never touches a real library.
    SuvelProcessor processor (juce::File(), false);
    // An empty File as the library root falls back to a folder under the user application data
    // directory.
    EXPECT_EQ (processor.getLibrary().getRoot(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("QUOR/Suvel"));
}
