#pragma once

#include "core/parameters/ParameterRegistry.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SoundEngine.h"
#include "engine/render/EngineCrossfade.h"
#include "engine/render/PracticeMetronome.h"
#include "engine/tuner/PitchTracker.h"
#include "update/UpdateService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

/** The plug-in's audio processor: owner of every piece of state the editor, the engine and the
    library share. Lives from the wrapper's createPluginFilter call until the wrapper deletes it. */
class SuvelProcessor : public juce::AudioProcessor
{
public:
    /** libraryOverride selects the library folder (an empty File means the user's default folder);
        automaticUpdateChecks false keeps the update service from ever going online by itself. */
    explicit SuvelProcessor (const juce::File& libraryOverride = {}, bool automaticUpdateChecks = true);
    ~SuvelProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Live plain value of registry entry index (0..83). Safe from any thread. */
    float getParameterValue (int index) const;
    /** Live plain values of every entry, in registry order. */
    std::array<float, suvel::numParameters> getParameterValues() const;
    /** Snaps and stores one value; host parameters get one complete gesture. Message thread. */
    void setParameterValue (int index, float value);

    juce::String getPresetName() const;
    juce::String getStatusMessage() const;

    //==============================================================================
    // Library operations (message thread). Each returns false and leaves the reason in statusMessage.
    bool applyPreset (int index);
    bool savePresetFile (const juce::File& file);
    bool importPresetFile (const juce::File& file, bool artistCollection);
    bool addUserPreset (juce::var preset, bool persist, bool newId);
    bool toggleFavorite (const juce::String& presetId);
    bool addPlaylist (const juce::String& name);
    bool togglePlaylistEntry (int playlistIndex, const juce::String& presetId);
    bool setTunerReference (int hertz);

    /** With false, an imported preset is checked and listed like any other but not stored in the
        library folder: for programs that only read the user's library. True by default. */
    void setStoresImports (bool store) noexcept { storesImports = store; }

    //==============================================================================
    juce::AudioProcessorValueTreeState valueTreeState;
    suvel::SoundEngine engineA;
    suvel::PitchTracker pitchTracker;
    suvel::UpdateService updateService;

    std::atomic<bool> muteWhileTuning { false };
    std::atomic<bool> metronomeEnabled { false };
    std::atomic<int> tunerTuningIndex { 0 };
    std::atomic<int> tunerStringIndex { 0 };
    std::atomic<int> tunerReference { 440 };
    std::array<std::atomic<float>, 2> inputPeak {};
    std::array<std::atomic<float>, 2> outputPeak {};

    juce::var presetList;
    juce::String presetName { "Init" };
    juce::String statusMessage;
    std::atomic<int> presetIndex { -1 };
    std::atomic<int> visualVariant { 0 };
    juce::StringArray favorites;
    juce::var playlists;
    juce::String promptText;

    std::array<std::atomic<float>*, suvel::numParameters> hostValues {};
    std::array<std::atomic<float>, suvel::numParameters> localValues {};

private:
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    float chunkBuffers[4][512] {};
    suvel::SoundEngine engineB;
    suvel::EngineCrossfade crossfade { engineA, engineB };
    suvel::ParameterSnapshot latestSnapshot, lastRendered;

public:
    std::atomic<uint64_t> parameterGeneration { 0 };

private:
    uint64_t lastSeenGeneration = 0, lastAppliedGeneration = 0;

public:
    mutable std::mutex stateLock;

private:
    bool sampleRateSupported = true;
    float muteGain = 1.0f;
    double sampleRate = 48000.0;
    suvel::PracticeMetronome metronome;

public:
    juce::File libraryRoot;

private:
    bool storesImports = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelProcessor)
};
