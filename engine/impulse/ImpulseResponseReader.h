#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace suvel
{

/** An impulse response as its file holds it: one or two channels at the file's own rate. */
struct ImpulseResponse
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String name; // the file name without its extension
};

/** Why a file was not taken as an impulse response. */
enum class ImpulseResponseRead
{
    ok,
    missing,
    folder,
    specialFile,
    unreadable,
    tooLarge,
    empty,
    notAudio,
    truncated,
    noSamples,
    tooManyChannels,
    tooLong,
    notFinite,
    silent
};

/** The largest file read, checked before any parsing. */
constexpr juce::int64 maxImpulseResponseFileBytes = juce::int64 (64) << 20;

/** The status line for a result, naming the file. */
juce::String describeImpulseResponseRead (ImpulseResponseRead result, const juce::String& name);

/** Reads a WAV or AIFF file (FLAC where the build reads FLAC) of one or two channels, at most
    maxImpulseResponseSeconds long, finite and not silent. Only regular files are opened.
    Off the audio thread; `response` is changed only on ok. */
ImpulseResponseRead readImpulseResponse (const juce::File& file, ImpulseResponse& response);

/** The same checks on a file's bytes already in memory; `name` names the response. */
ImpulseResponseRead readImpulseResponse (const void* data, size_t size, const juce::String& name, ImpulseResponse& response);

} // namespace suvel
