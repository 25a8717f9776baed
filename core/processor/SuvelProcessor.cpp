#include "core/processor/SuvelProcessor.h"

#include "core/presets/FactoryPresets.h"
#include "core/library/LibraryFiles.h"
#include "core/parameters/ParameterLayout.h"
#include "editor/SuvelEditor.h"

SuvelProcessor::SuvelProcessor (const juce::File& libraryOverride, bool automaticUpdateChecks, const juce::var& factoryPresets)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "SuvelParameters", suvel::createLayout()),
      updateService (automaticUpdateChecks),
      library (suvel::getLibraryRoot (libraryOverride),
               factoryPresets.isArray() ? factoryPresets : suvel::loadFactoryPresets()["presets"])
{
    const auto defaults = suvel::defaultParameterValues();
    latestSnapshot = lastRendered = defaults;

    const auto& registry = suvel::parameterRegistry();
    std::array<juce::RangedAudioParameter*, suvel::numParameters> hostParameters {};

    for (int i = 0; i < suvel::numParameters; ++i)
    {
        const auto& entry = registry[(size_t) i];
        localValues[(size_t) i] = entry.defaultValue;

        if (suvel::isHostParameter (i))
        {
            hostValues[(size_t) i] = valueTreeState.getRawParameterValue (entry.id);
            jassert (hostValues[(size_t) i] != nullptr); // the layout is built from the same registry
            hostParameters[(size_t) i] = valueTreeState.getParameter (entry.id);
        }
    }

    midiControl = std::make_unique<suvel::MidiControl> (*this, hostParameters);

    // A host may ask for the latency before the first prepareToPlay: a VST3 host between
    // setupProcessing and setActive, where the framework's wrapper does not prepare yet. Reporting 0
    // there and the real figure only on activation makes the host learn it late, by a notice that
    // reaches it at a moment of its own, mid-start. The figure of the rate assumed until preparation
    // is known from the start, so a host at that rate never sees the latency change.
    engineA.prepare (sampleRate);
    setLatencySamples (engineA.maxLatency + engineA.lookahead);
}

SuvelProcessor::~SuvelProcessor()
{
    midiControl.reset(); // first: its timer may load presets into everything below
    pitchTracker.stopThread (1500);
    pitchTracker.frequencyHz = 0.0f;
    pitchTracker.confidence = 0.0f;
}

//==============================================================================
const juce::String SuvelProcessor::getName() const { return "Orlavi Suvel"; }
double SuvelProcessor::getTailLengthSeconds() const { return 30.0; }
bool SuvelProcessor::acceptsMidi() const { return true; }
bool SuvelProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* SuvelProcessor::getBypassParameter() const
{
    return valueTreeState.getParameter (suvel::parameterRegistry()[(size_t) suvel::ParameterIndex::globalBypass].id);
}

juce::AudioProcessorEditor* SuvelProcessor::createEditor()
{
    return new SuvelEditor (*this);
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
float SuvelProcessor::getParameterValue (int index) const
{
    if (auto* host = hostValues[(size_t) index])
        return host->load();

    return localValues[(size_t) index].load();
}

std::array<float, suvel::numParameters> SuvelProcessor::getParameterValues() const
{
    std::array<float, suvel::numParameters> values {};
    for (int i = 0; i < suvel::numParameters; ++i)
        values[(size_t) i] = getParameterValue (i);
    return values;
}

void SuvelProcessor::setParameterValue (int index, float value)
{
    const auto& entry = suvel::parameterRegistry()[(size_t) index];
    value = entry.range().snapToLegalValue (value);

    if (auto* parameter = valueTreeState.getParameter (entry.id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        return;
    }

    localValues[(size_t) index].exchange (value);

    if (index == suvel::ParameterIndex::visualAmpVariant)
        visualVariant = (int) value;
    else if (index == suvel::ParameterIndex::engineQuality)
        localValues[(size_t) suvel::ParameterIndex::engineOversampling].exchange (value);
}
