/*
 * Turns a block's channel messages into parameter moves and queued events on the audio thread.
 * read filters messages by length and listen channel, passes control and program changes to their
 * handlers, then lets setTouchedParameters deliver the parameters moved in the block. Per-channel
 * positions and bank selects last across blocks until reset; every queued event goes through push.
 */
#include "core/midi/MidiInput.h"

#include <cmath>
#include <utility>

namespace suvel
{

MidiInput::MidiInput (const MidiRouteTable& r, MidiEventQueue& q,
                      const std::array<juce::RangedAudioParameter*, numParameters>& p)
    : routes (r), queue (q), parameters (p)
{
    // -1 marks a parameter untouched in the current block; controlChange relies on it to list each
    // parameter in touched only once.
    pendingValues.fill (-1.0f); // none pending
}

void MidiInput::reset() noexcept
{
    for (auto& channel : lastValues)
        channel.fill (0);

    bankMsb.fill (0);
    bankLsb.fill (0);
    bankLsbSent.fill (false);
}

float MidiInput::normalisedValueFor (const juce::RangedAudioParameter& parameter, int controllerValue) noexcept
{
    const float position = (float) juce::jlimit (0, 127, controllerValue) / 127.0f;
    const int steps = parameter.getNumSteps();

    // A choice or a switch of n states: 128 values in n equal bands.
    if (parameter.isDiscrete() && steps >= 2 && steps <= 128)
    {
        // The bands split 0..127 evenly: with 3 steps, 0..42 gives state 0, 43..85 gives 1 and
        // 86..127 gives 2 (86 x 3 / 128 = 2), so the result is 0, 0.5 or 1.
        const int state = juce::jmin (steps - 1, controllerValue * steps / 128);
        return (float) state / (float) (steps - 1);
    }

    return position;
}

void MidiInput::read (const juce::MidiBuffer& midi) noexcept
{
    const int listen = routes.getListenChannel();

    for (const auto metadata : midi)
    {
        // Only whole channel messages; the framework has already resolved running status.
        if (metadata.numBytes < 2 || metadata.numBytes > 3)
            continue;

        const auto* data = metadata.data;
        const int status = data[0] & 0xf0;
        const int channel = (data[0] & 0x0f) + 1;

        if (listen != 0 && channel != listen)
            continue;

        if (status == 0xb0 && metadata.numBytes == 3 && data[1] < 128 && data[2] < 128)
            controlChange (channel, data[1], data[2]);
        else if (status == 0xc0 && data[1] < 128)
            programChange (channel, data[1]);
    }

    setTouchedParameters();
}

void MidiInput::setTouchedParameters() noexcept
{
    for (int i = 0; i < numTouched; ++i)
    {
        const auto index = (size_t) touched[(size_t) i];
        auto* parameter = parameters[index];

        if (parameter->getValue() != pendingValues[index])
            parameter->setValueNotifyingHost (pendingValues[index]);

        pendingValues[index] = -1.0f;
    }

    numTouched = 0;
}

void MidiInput::controlChange (int channel, int controller, int value) noexcept
{
    const auto c = (size_t) (channel - 1);

    if (controller == 0)
    {
        bankMsb[c] = value;
        return;
    }

    if (controller == 32)
    {
        bankLsb[c] = value;
        bankLsbSent[c] = true;
        return;
    }

    if (! isLearnableController (controller))
        return;

    // The position is stored even while learning or when unmapped, so a foot switch's edge is
    // judged against what the controller last sent.
    const int previous = std::exchange (lastValues[c][(size_t) controller], (unsigned char) value);

    if (learning.load (std::memory_order_acquire))
    {
        push ({ MidiEvent::Type::controllerSeen, (unsigned char) channel, controller });
        return;
    }

    const auto target = MidiTarget::fromCode (routes.lookup (channel, controller));

    if (target.isParameter())
    {
        const auto index = (size_t) target.index;

        if (auto* parameter = parameters[index])
        {
            // Only a block's first move lists the parameter and later ones just overwrite its
            // pending value, so touched never holds more than numParameters entries.
            if (pendingValues[index] < 0.0f)
                touched[(size_t) numTouched++] = target.index;

            pendingValues[index] = normalisedValueFor (*parameter, value);
        }
    }
    else if (target.isAction() && previous < 64 && value >= 64)
    {
        // An action fires on the rising crossing of 64: 0 then 127 fires once, and 127 sent again
        // does not.
        push ({ MidiEvent::Type::action, (unsigned char) channel, target.index });
    }
}

void MidiInput::programChange (int channel, int program) noexcept
{
    const auto c = (size_t) (channel - 1);
    // With CC 32 sent the bank is the 14-bit pair; a controller that sends CC 0 alone counts banks by it.
    const int bank = bankLsbSent[c] ? bankMsb[c] * 128 + bankLsb[c] : bankMsb[c];
    // Example: CC 0 = 1, CC 32 = 2 and program 5 give bank 130 and number 130 x 128 + 5 = 16645;
    // with CC 0 = 3 alone, 3 x 128 + 5 = 389.
    push ({ MidiEvent::Type::programChange, (unsigned char) channel, bank * 128 + program });
}

void MidiInput::push (MidiEvent event) noexcept
{
    event.milliseconds = clock();

    if (! queue.push (event))
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
}

} // namespace suvel
