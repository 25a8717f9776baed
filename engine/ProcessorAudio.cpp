#include "core/SuvelProcessor.h"

// Until the sound engine is wired in, audio passes through untouched and no latency is reported.

void SuvelProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    setLatencySamples (0);
}

void SuvelProcessor::releaseResources()
{
    pitchTracker.stopThread (1500);
    pitchTracker.frequencyHz = 0.0f;
    pitchTracker.confidence = 0.0f;
}

void SuvelProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool)
{
    // A mono input feeds both sides of a stereo output.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    midi.clear();
}

void SuvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, false);
}

void SuvelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, true);
}
