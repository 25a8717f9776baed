#pragma once

#include "base/parameters/ParameterIndex.h"
#include "core/midi/MidiEventQueue.h"
#include "core/midi/MidiRouteTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace suvel
{

/** Reads a block's MIDI on the audio thread. A controller mapped to a parameter sets it at once
    through the parameter's own notify path, as a host's automation would; learning, foot-switch
    actions and program changes go to the message thread through the queue. Nothing here
    allocates, locks or waits; messages that ask for nothing are ignored. */
class MidiInput
{
public:
    /** parameters: the host parameters by registry index (null for the others). */
    MidiInput (const MidiRouteTable& routes, MidiEventQueue& queue,
               const std::array<juce::RangedAudioParameter*, numParameters>& parameters);

    /** Audio thread. */
    void read (const juce::MidiBuffer& midi) noexcept;

    /** Forgets the bank selects and the switch positions seen (any thread while no block runs). */
    void reset() noexcept;

    /** While true, a learnable controller goes to the message thread instead of its mapping. */
    std::atomic<bool> learning { false };

    /** The events the queue could not take since the start (for the curious; never reset). */
    std::atomic<int> droppedEvents { 0 };

    /** The time a foot switch's press is stamped with, in milliseconds (tap tempo measures it). */
    using Clock = double (*)();
    Clock clock = &juce::Time::getMillisecondCounterHiRes;

    /** 0..127 to the parameter's normalised range; choices and switches in equal steps. */
    static float normalisedValueFor (const juce::RangedAudioParameter&, int controllerValue) noexcept;

private:
    void controlChange (int channel, int controller, int value) noexcept;
    void programChange (int channel, int program) noexcept;
    void push (MidiEvent) noexcept;
    void setTouchedParameters() noexcept;

    const MidiRouteTable& routes;
    MidiEventQueue& queue;
    const std::array<juce::RangedAudioParameter*, numParameters> parameters;

    // The audio thread's own. A block's moves of one parameter reach it (and the host) once, as
    // the last of them: the sound takes one value per block, and a burst costs one notification.
    std::array<float, numParameters> pendingValues {};
    std::array<int, numParameters> touched {};
    int numTouched = 0;
    // Per channel.
    std::array<std::array<unsigned char, 128>, 16> lastValues {};
    std::array<int, 16> bankMsb {}, bankLsb {};
    std::array<bool, 16> bankLsbSent {};
};

} // namespace suvel
