#pragma once

#include "engine/SoundEngine.h"
#include "engine/impulse/ImpulseResponseReader.h"

#include <memory>
#include <mutex>

namespace suvel
{

/** An impulse response as a cabinet slot holds it: the file's bytes, kept for the state block and
    the library's copy, and the samples read from them (before resampling). */
struct SlotResponse
{
    ImpulseResponse response;
    juce::MemoryBlock fileBytes;
    juce::String fileName; // with its extension
    juce::String hash;     // SHA-256 of fileBytes, lower-case hex

    /** Reads a response from a file's bytes; null with the reason in `result` when they are not one. */
    static std::shared_ptr<const SlotResponse> fromBytes (juce::MemoryBlock bytes, const juce::String& fileName,
                                                          ImpulseResponseRead& result);
    /** Reads a file (its checks: regular files only, the size limit, and the reader's). */
    static std::shared_ptr<const SlotResponse> fromFile (const juce::File& file, ImpulseResponseRead& result);
};

/** The responses of the two cabinet slots and their hand-over to the processor's two engines. The
    kernels are made here, off the audio thread, one per engine, at the rate the engines run at. */
class CabinetResponses
{
public:
    static constexpr int numSlots = CabinetImpulses::numSlots;

    CabinetResponses (SoundEngine& first, SoundEngine& second) noexcept : engines { &first, &second } {}

    /** Puts a response (null to empty the slot) into a slot; the engines crossfade to it. */
    void set (int slot, std::shared_ptr<const SlotResponse> response);
    std::shared_ptr<const SlotResponse> get (int slot) const;
    bool holdsAny() const;

    /** After the engines were prepared at a rate, before the audio runs: makes every slot's kernels
        at that rate and plays them at once. */
    void prepare (double sampleRate);

private:
    SoundEngine* engines[2];
    std::shared_ptr<const SlotResponse> slots[numSlots];
    double rate = 48000.0;
    mutable std::mutex lock; // the loading threads' own; the audio thread never takes it
};

} // namespace suvel
