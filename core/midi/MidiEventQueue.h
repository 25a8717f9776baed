#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace suvel
{

/** What the audio thread hands to the message thread. */
struct MidiEvent
{
    enum class Type : unsigned char
    {
        controllerSeen, // a learnable controller arrived while learning: `number` on `channel`
        action,         // `number` is the MidiAction a foot switch fired
        programChange   // `number` is the program with its bank (bank x 128 + program)
    };

    Type type = Type::action;
    unsigned char channel = 0;
    int number = 0;
    double milliseconds = 0.0; // when the audio thread read it (juce::Time::getMillisecondCounterHiRes)
};

/** A fixed-size single-writer, single-reader queue: the audio thread pushes, the message thread
    pops. Neither allocates, locks or waits; what does not fit is dropped. */
class MidiEventQueue
{
public:
    static constexpr int capacity = 256;

    /** False, and the event dropped, when the queue is full. */
    bool push (const MidiEvent& event) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 == 0)
            return false;

        events[(size_t) scope.startIndex1] = event;
        return true;
    }

    /** False when nothing waits. */
    bool pop (MidiEvent& event) noexcept
    {
        const auto scope = fifo.read (1);

        if (scope.blockSize1 == 0)
            return false;

        event = events[(size_t) scope.startIndex1];
        return true;
    }

    /** Drops what waits. Only while the writer cannot push. */
    void clear() noexcept { fifo.reset(); }

private:
    // AbstractFifo keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<MidiEvent, capacity + 1> events {};
};

} // namespace suvel
