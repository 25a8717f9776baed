#pragma once

#include "core/library/Library.h"
#include "core/midi/MidiControl.h"
#include "core/sound/AudioPath.h"
#include "core/sound/Sound.h"
#include "editor/EditorServices.h"
#include "update/UpdateService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace suvel
{

/** The plug-in as the host sees it: wires the sound and its audio path to the host (parameters,
    blocks, state, latency, buses) and to the library, MIDI and the update service. Lives from the
    wrapper's createPluginFilter call until the wrapper deletes it. */
class SuvelProcessor : public juce::AudioProcessor
{
public:
    /** libraryOverride selects the library folder (an empty File means the user's default folder);
        automaticUpdateChecks false keeps the update service from ever going online by itself;
        factoryPresets, an array of preset records, replaces the embedded factory presets. */
    explicit SuvelProcessor (const juce::File& libraryOverride = {}, bool automaticUpdateChecks = true,
                             const juce::var& factoryPresets = {});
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
    /** What the host's last state restore gave: why it was refused, or what of it is missing. */
    LoadResult getLastStateRestore() const;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    Sound& getSound() noexcept { return *sound; }
    const Sound& getSound() const noexcept { return *sound; }
    AudioPath& getAudioPath() noexcept { return audioPath; }
    const AudioPath& getAudioPath() const noexcept { return audioPath; }
    Library& getLibrary() noexcept { return library; }
    const Library& getLibrary() const noexcept { return library; }
    UpdateService& getUpdateService() noexcept { return updateService; }
    /** MIDI learn, foot-switch actions and program changes. */
    MidiControl& getMidiControl() noexcept { return *midiControl; }
    /** The tone description typed last in the editor, kept while it is closed. */
    const juce::String& getPromptText() const noexcept { return promptText; }
    /** What an editor of this processor works on. */
    EditorServices getEditorServices();

private:
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    UpdateService updateService;
    Library library;
    AudioPath audioPath;
    std::unique_ptr<Sound> sound;
    juce::String promptText;

    juce::CriticalSection stateRestoreLock;
    LoadResult lastStateRestore { true, {} };

    // Last: its timer and reader use the members above.
    std::unique_ptr<MidiControl> midiControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelProcessor)
};

} // namespace suvel
