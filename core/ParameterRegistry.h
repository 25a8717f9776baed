#pragma once

#include "core/Parameter.h"

#include <array>
#include <vector>

namespace suvel
{

constexpr int numParameters = 84;

/** Registry indices that code addresses directly; everything else is found by id. */
namespace ParameterIndex
{
    constexpr int gateEnabled = 1;
    constexpr int ampVariant = 22;
    constexpr int cabModel = 24;
    constexpr int chorusEnabled = 36;
    constexpr int delayEnabled = 42;
    constexpr int reverbEnabled = 52;
    constexpr int bypass = 79;
    constexpr int tempoBpm = 80;
    constexpr int tempoSource = 81;
    constexpr int quality = 82;
    constexpr int oversampling = 83;
} // namespace ParameterIndex

/** The 84 registry entries in document order, read once from the embedded document. */
const std::vector<Parameter>& parameterRegistry();

/** Index of the entry with exactly this id, or -1. */
int indexOfParameter (const juce::String& id);

/** Every entry's default value at its index. */
std::array<float, numParameters> defaultParameterValues();

} // namespace suvel
