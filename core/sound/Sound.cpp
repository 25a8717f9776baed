/*
 * Holds the sound's parameter values. Every registry entry gets a local atomic seeded with its
 * default, and host entries also get the host's raw value and parameter pointer. Reads prefer the
 * host value when one exists, else the local one. Writes snap to the entry's range, then either go
 * through the host parameter as one gesture or into the local atomic. Two local entries have side
 * effects. The constructor registers the capture listener and the destructor removes it.
 */
#include "core/sound/Sound.h"

#include "core/parameters/ParameterLayout.h"
#include "core/sound/AudioPath.h"

namespace suvel
{

Sound::Sound (juce::AudioProcessor& host, Library& libraryToUse, AudioPath& path)
    : library (libraryToUse),
      audioPath (path),
      valueTreeState (host, nullptr, "SuvelParameters", createLayout())
{
    const auto& registry = parameterRegistry();

    // Local values are seeded for host entries too, but reads never reach them while hostValues is
    // set.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& entry = registry[(size_t) i];
        localValues[(size_t) i] = entry.defaultValue;

        if (isHostParameter (i))
        {
            hostValues[(size_t) i] = valueTreeState.getRawParameterValue (entry.id);
            jassert (hostValues[(size_t) i] != nullptr); // the layout is built from the same registry
            hostParameters[(size_t) i] = valueTreeState.getParameter (entry.id);
        }
    }

    // The listener captures this, so the destructor clears it before the sound goes away.
    audioPath.setCaptureListener ([this] (const juce::String& problem, const CaptureChoice& built) { captureBuildEnded (problem, built); });
}

Sound::~Sound()
{
    audioPath.setCaptureListener (nullptr);
}

juce::AudioProcessorParameter* Sound::getBypassParameter() const
{
    return valueTreeState.getParameter (parameterRegistry()[(size_t) ParameterIndex::globalBypass].id);
}

float Sound::getParameterValue (int index) const
{
    // Null for entries kept locally, so those read their local atomic.
    if (auto* host = hostValues[(size_t) index])
        return host->load();

    return localValues[(size_t) index].load();
}

std::array<float, numParameters> Sound::getParameterValues() const
{
    std::array<float, numParameters> values {};
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = getParameterValue (i);
    return values;
}

void Sound::setParameterValue (int index, float value)
{
    const auto& entry = parameterRegistry()[(size_t) index];
    // Snapping happens before either path, so host and local storage both receive a legal value.
    value = entry.range().snapToLegalValue (value);

    if (auto* parameter = valueTreeState.getParameter (entry.id))
    {
        // The begin and end calls around the one set make the host record it as a single complete
        // change.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        return;
    }

    localValues[(size_t) index].exchange (value);

    // These two local entries carry extra effects: the variant is mirrored for getVisualVariant,
    // and a quality value is also written to engineOversampling.
    if (index == ParameterIndex::visualAmpVariant)
        visualVariant = (int) value;
    else if (index == ParameterIndex::engineQuality)
        localValues[(size_t) ParameterIndex::engineOversampling].exchange (value);
}

} // namespace suvel
