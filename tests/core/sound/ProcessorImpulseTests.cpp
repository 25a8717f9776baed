// The processor's cabinet impulse responses: loading from files, refusals, clearing, latency.

#include "ImpulseFiles.h"
#include "TestSupport.h"
#include "core/sound/StateBlock.h"

#include <cmath>
#include <vector>

namespace
{

using suvel::test::ProcessorFixture;
namespace P = suvel::ParameterIndex;

// Each test writes its response files into its own temporary folder, which `files` holds for the
// test's lifetime.
struct ProcessorImpulseTest : public ProcessorFixture
{
    suvel::test::TemporaryFolder files;

    // Writes a response at 48000 Hz, mono, 0.1 s long by default. The seed fixes the sample
    // content, so equal arguments give equal files.
    juce::File writeResponse (const juce::String& name, int channels = 1, double seconds = 0.1, unsigned seed = 3u)
    {
        return suvel::test::writeImpulseFile (files.getFile(), name, channels, 48000.0, seconds, seed);
    }

};

// Loading into either slot sets `cabModel` to 3, and the name drops the ".wav" extension. The
// model goes back to 1 only once no slot holds a response.
TEST_F (ProcessorImpulseTest, LoadingChoosesCustomAndClearingReturnsToTheModelBefore)
{
    processor->getSound().setParameterValue (P::cabModel, 1.0f);

    const auto loaded = processor->getSound().loadImpulseResponse (0, writeResponse ("Greenback 57.wav"));
    ASSERT_TRUE (loaded);
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 3.0f);
    EXPECT_EQ (processor->getSound().getImpulseResponseName (0), "Greenback 57");
    EXPECT_EQ (loaded.message, "IR loaded: Greenback 57");

    // A stereo file keeps both of its channels in slot 1.
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (1, writeResponse ("Room.wav", 2)));
    EXPECT_EQ (processor->getSound().getImpulseResponseName (1), "Room");
    EXPECT_EQ (processor->getSound().getImpulseResponse (1)->response.samples.getNumChannels(), 2);

    processor->getSound().clearImpulseResponse (0);
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 3.0f); // Mic 2 still holds one
    processor->getSound().clearImpulseResponse (1);
    EXPECT_FALSE (processor->getSound().holdsImpulseResponse());
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 1.0f);
}

TEST_F (ProcessorImpulseTest, RefusedFileSaysWhyAndKeepsTheSlot)
{
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, writeResponse ("Kept.wav")));
    const auto kept = processor->getSound().getImpulseResponse (0);

    const auto text = files.getFile().getChildFile ("Notes.wav");
    text.replaceWithText ("not audio at all");
    const auto folder = files.getFile().getChildFile ("Pack.wav");
    folder.createDirectory();

    // The refused cases are a text file with a .wav name, a folder with a .wav name, and a path
    // that does not exist. Each must report why in the result's message while the library's status
    // stays empty.
    struct Case { juce::File file; const char* start; };
    for (const auto& c : { Case { text, "IR not loaded: Notes is not an audio file" },
                           Case { folder, "IR not loaded: Pack is a folder" },
                           Case { files.getFile().getChildFile ("Gone.wav"), "IR not found: Gone" } })
    {
        const auto refused = processor->getSound().loadImpulseResponse (0, c.file);
        EXPECT_FALSE (refused);
        EXPECT_TRUE (refused.message.startsWith (c.start)) << refused.message;
        EXPECT_TRUE (processor->getLibrary().getStatusMessage().isEmpty()) << processor->getLibrary().getStatusMessage();
        // After each refusal, slot 0 must still compare equal to the response loaded before the
        // refusals.
        EXPECT_EQ (processor->getSound().getImpulseResponse (0), kept);
    }
}

// Reported latency, and where an impulse comes out, are the same with a response as with the
// model, at every oversampling.
TEST_F (ProcessorImpulseTest, LatencyIsUnchangedByAResponseAtEveryOversampling)
{
    // A single tap at the session's rate: the response adds no delay of its own.
    const auto dirac = [this] (double rate)
    {
        // There is one file per rate, and the file is written at that rate, so the response needs
        // no resampling.
        const auto file = files.getFile().getChildFile ("Dirac " + juce::String ((int) rate) + ".wav");
        juce::AudioBuffer<float> one (1, 64);
        one.clear();
        one.setSample (0, 0, 0.5f);
        const auto bytes = suvel::test::impulseWav (one, rate);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    // These are set once, before the loops, so every rate and oversampling is measured with the
    // same settings.
    processor->getSound().setParameterValue (P::ampEnabled, 0.0f);
    processor->getSound().setParameterValue (P::gateEnabled, 0.0f);
    processor->getSound().setParameterValue (P::cabRoom, 0.0f);

    // Puts an impulse of 0.5 on both channels at sample 0 of a 2048-sample block and returns the
    // index of the first channel-0 sample above 1e-6. It returns -1 when nothing appears within
    // the block.
    const auto onset = [this]
    {
        juce::AudioBuffer<float> buffer (2, 2048);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        buffer.setSample (1, 0, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > 1.0e-6f)
                return i;

        return -1;
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int oversampling = 0; oversampling < 4; ++oversampling)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, oversampling " << oversampling);
            // Slot 0 is cleared and model 2 is chosen first, so the reference latency and onset
            // come from the model. `prepareToPlay` runs again after loading so the latency is
            // recomputed with the response in place.
            processor->getSound().clearImpulseResponse (0);
            processor->getSound().setParameterValue (P::cabModel, 2.0f);
            processor->getSound().setParameterValue (P::engineOversampling, (float) oversampling);
            processor->prepareToPlay (rate, 512);
            const int modelLatency = processor->getLatencySamples();
            EXPECT_EQ (onset(), modelLatency);

            ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, dirac (rate)));
            processor->prepareToPlay (rate, 512);
            EXPECT_EQ (processor->getLatencySamples(), modelLatency);
            EXPECT_EQ (onset(), modelLatency);
        }
    }
}

} // namespace

namespace
{

// Feeds noise from a fixed seed (77) in 500-sample blocks, so every processor gets identical
// input. Each block's channel 0 and then channel 1 are appended, and the length rounds up to a
// multiple of 500.
std::vector<float> processorImpulseRenderNoise (suvel::SuvelProcessor& processor, int length)
{
    juce::AudioBuffer<float> buffer (2, 500);
    juce::MidiBuffer midi;
    juce::Random random (77);
    std::vector<float> out;

    for (int start = 0; start < length; start += buffer.getNumSamples())
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * (random.nextFloat() - 0.5f)), buffer.setSample (1, i, 0.2f * (random.nextFloat() - 0.5f));

        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples());
    }

    return out;
}

juce::MemoryBlock impulseStateOf (suvel::SuvelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Slot 0 holds a 44100 Hz response in a 48000 Hz session. Rendering 24000 samples before the state
// is saved means the state is taken mid-run. The files are then deleted, so the restored processor
// can only get its responses from the state block.
TEST_F (ProcessorImpulseTest, StateWithResponsesRendersBitIdenticallyInAFreshProcessor)
{
    // One resampled stereo response, one mono at the session's rate.
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, suvel::test::writeImpulseFile (files.getFile(), "Wide.wav", 2, 44100.0, 0.3, 5u)));
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (1, writeResponse ("Tight.aif.wav", 1, 0.2, 6u)));
    processor->getSound().setParameterValue (P::cabMicBalance, 30.0f);
    processor->prepareToPlay (48000.0, 500);
    processorImpulseRenderNoise (*processor, 24000);
    const auto block = impulseStateOf (*processor);
    files.getFile().deleteRecursively(); // the files are gone where the project is opened

    suvel::test::TemporaryFolder otherLibrary;
    auto restored = suvel::test::makeProcessor (otherLibrary.getFile());
    restored->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored->getSound().getImpulseResponseName (0), "Wide");
    // Only the last extension is dropped from the name, so "Tight.aif.wav" is shown as
    // "Tight.aif".
    EXPECT_EQ (restored->getSound().getImpulseResponseName (1), "Tight.aif");
    EXPECT_EQ (restored->getSound().getImpulseResponse (0)->hash, processor->getSound().getImpulseResponse (0)->hash);

    processor->prepareToPlay (48000.0, 500);
    restored->prepareToPlay (48000.0, 500);
    const auto expected = processorImpulseRenderNoise (*processor, 48000);
    // Exact vector equality asks for bit-identical output from the two freshly prepared processors
    // over 48000 samples.
    EXPECT_TRUE (expected == processorImpulseRenderNoise (*restored, 48000));

    // And the responses are heard: without them the same values sound otherwise.
    auto withoutResponses = suvel::test::makeProcessor (otherLibrary.getFile());
    withoutResponses->setStateInformation (block.getData(), (int) block.getSize());
    withoutResponses->getSound().clearImpulseResponse (0);
    withoutResponses->getSound().clearImpulseResponse (1);
    // `cabModel` 3 is the value a loaded response selects. The output must still differ here, so
    // the difference comes from the response audio and not from the parameter value.
    withoutResponses->getSound().setParameterValue (P::cabModel, 3.0f);
    withoutResponses->prepareToPlay (48000.0, 500);
    EXPECT_FALSE (expected == processorImpulseRenderNoise (*withoutResponses, 48000));
}

TEST_F (ProcessorImpulseTest, StateWithoutResponsesEmptiesTheSlots)
{
    // This state is captured before anything is loaded. Restoring it must empty the slot that was
    // loaded afterwards.
    const auto empty = impulseStateOf (*processor);
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, writeResponse ("Some.wav")));
    processor->setStateInformation (empty.getData(), (int) empty.getSize());
    EXPECT_FALSE (processor->getSound().holdsImpulseResponse());
}

// Two of the largest responses that load, of noise that does not compress, do not fit in one
// block: the block stays within the limit, and what was left out loads as missing.
TEST_F (ProcessorImpulseTest, LargestResponsesKeepTheBlockWithinItsLimit)
{
    const auto noiseFile = [this] (const juce::String& name, unsigned seed)
    {
        // Each file is stereo, maxImpulseResponseSeconds long at 192000 Hz, and filled with
        // uniform noise from its own seed, so the data compresses poorly.
        juce::AudioBuffer<float> audio (2, (int) (suvel::maxImpulseResponseSeconds * 192000.0));
        juce::Random random ((juce::int64) seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, random.nextFloat() - 0.5f);

        const auto file = files.getFile().getChildFile (name);
        const auto bytes = suvel::test::impulseWav (audio, 192000.0);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, noiseFile ("Hiss A.wav", 1u)));
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (1, noiseFile ("Hiss B.wav", 2u)));
    const auto block = impulseStateOf (*processor);
    EXPECT_LE (block.getSize(), (size_t) suvel::maxStateBytes);

    auto restored = suvel::test::makeProcessor (files.getFile().getChildFile ("library"));
    restored->setStateInformation (block.getData(), (int) block.getSize());
    // The restored processor still selects `cabModel` 3. Its restore message starts with "IR not
    // found: Hiss", which shows that at least one response was left out of the block.
    EXPECT_EQ (restored->getSound().getParameterValue (P::cabModel), 3.0f);
    EXPECT_TRUE (restored->getLastStateRestore().message.startsWith ("IR not found: Hiss")) << restored->getLastStateRestore().message;
}

} // namespace
