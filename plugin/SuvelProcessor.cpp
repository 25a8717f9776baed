#include "plugin/SuvelProcessor.h"

#include "core/library/LibraryFiles.h"
#include "core/presets/FactoryPresets.h"
#include "editor/SuvelEditor.h"

namespace suvel
{

SuvelProcessor::SuvelProcessor (const juce::File& libraryOverride, bool automaticUpdateChecks, const juce::var& factoryPresets)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      updateService (automaticUpdateChecks),
      library (getLibraryRoot (libraryOverride),
               factoryPresets.isArray() ? factoryPresets : loadFactoryPresets()["presets"])
{
    // The host parameters first: the sound adds them to this processor.
    sound = std::make_unique<Sound> (*this, library, audioPath);
    midiControl = std::make_unique<MidiControl> (*sound, library, audioPath.getSharedControls(), sound->getHostParameters());
    audioPath.setLatencyListener ([this] (int samples) { setLatencySamples (samples); });
}

SuvelProcessor::~SuvelProcessor()
{
    midiControl.reset(); // first: its timer may load presets into everything below
    audioPath.release();
}

//==============================================================================
const juce::String SuvelProcessor::getName() const { return "Orlavi Suvel"; }
double SuvelProcessor::getTailLengthSeconds() const { return 30.0; }
bool SuvelProcessor::acceptsMidi() const { return true; }
bool SuvelProcessor::producesMidi() const { return false; }
juce::AudioProcessorParameter* SuvelProcessor::getBypassParameter() const { return sound->getBypassParameter(); }

juce::AudioProcessorEditor* SuvelProcessor::createEditor()
{
    return new ::SuvelEditor (getEditorServices());
}

EditorServices SuvelProcessor::getEditorServices()
{
    return { *this, *sound, library, *midiControl, audioPath.getSharedControls(), audioPath.getPitchTracker(), updateService, promptText };
}

bool SuvelProcessor::hasEditor() const { return true; }
int SuvelProcessor::getNumPrograms() { return 1; }
int SuvelProcessor::getCurrentProgram() { return 0; }
void SuvelProcessor::setCurrentProgram (int) {}
const juce::String SuvelProcessor::getProgramName (int) { return {}; }
void SuvelProcessor::changeProgramName (int, const juce::String&) {}

bool SuvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

//==============================================================================
void SuvelProcessor::prepareToPlay (double sampleRate, int /*maximumBlockSize: any block length is chunked*/)
{
    // An offline render starts with the capture playing, as it would have played all along: one
    // restored with a state is read first, and built once, by the prepare, at the render's rate.
    if (isNonRealtime())
        sound->readCapture();

    audioPath.prepare (sampleRate, *sound, isNonRealtime());
}

void SuvelProcessor::releaseResources()
{
    audioPath.release();
}

void SuvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, false);
}

void SuvelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, true);
}

void SuvelProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    // Before the values are read, so that a controller's move is heard in this block.
    midiControl->getInput().read (midi);

    // Offline, a capture being prepared is waited for: a bounce sounds as if it had loaded at once.
    if (isNonRealtime())
        sound->finishCapture();

    audioPath.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), getPlayHead(), bypassed, *sound);
    midi.clear();
}

//==============================================================================
void SuvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    sound->writeState (destData, midiControl->getProjectMappingsText());
}

void SuvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    Sound::ReadState state;
    auto result = sound->readState (data, sizeInBytes, state);

    if (result)
    {
        midiControl->restoreProjectMappings (state.block.midiMappings);
        result = sound->restoreState (state);
    }

    const juce::ScopedLock hold (stateRestoreLock);
    lastStateRestore = std::move (result);
}

LoadResult SuvelProcessor::getLastStateRestore() const
{
    const juce::ScopedLock hold (stateRestoreLock);
    return lastStateRestore;
}

} // namespace suvel
