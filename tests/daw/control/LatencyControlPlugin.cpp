// The Ardour test's control: a plug-in built with the same framework, wrapper and settings as the
// program's, that only delays its input by the latency it reports and turns its polarity, with a
// "Bypass" that the host can turn on (and that does the same). On a track beside the program's
// plug-in, both bypassed, it cancels that track exactly in the same export; so an export that the host
// misplaces tells a misplacement of the host or the framework's wrapper (the control moves too, or
// alone) from one of the program's own (the program's track moves alone).

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace
{

constexpr int controlLatency = 115; // the program's plug-in's latency at 48 kHz and 2x oversampling

class LatencyControl : public juce::AudioProcessor
{
public:
    LatencyControl()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (bypass = new juce::AudioParameterBool (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        setLatencySamples (controlLatency);
    }

    const juce::String getName() const override { return "Suvel Latency Control"; }

    void prepareToPlay (double, int) override
    {
        for (auto& line : lines)
            line.assign ((size_t) controlLatency, 0.0f);
        position = 0;
    }

    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
               && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { delay (buffer); }
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { delay (buffer); }

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override { block.setSize (0); }
    void setStateInformation (const void*, int) override {}

private:
    void delay (juce::AudioBuffer<float>& buffer)
    {
        const int channels = juce::jmin (2, buffer.getNumChannels());
        int at = position;

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto& line = lines[(size_t) channel];
            at = position;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float delayed = line[(size_t) at];
                line[(size_t) at] = samples[i];
                samples[i] = -delayed;
                at = (at + 1) % controlLatency;
            }
        }

        position = at;
    }

    juce::AudioParameterBool* bypass = nullptr;
    std::vector<float> lines[2];
    int position = 0;
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new LatencyControl(); }
