/*
 * Turns impulse response files or bytes into slot responses and keeps the responses of the cabinet
 * slots, making one kernel per engine from each at the stored rate, all under one mutex. set
 * changes a single slot while the audio runs, so the engines load the new kernel and, as the
 * header says, crossfade to it. prepare stores a new rate and installs every slot's kernels at
 * once, empty slots included.
 */
#include "core/sound/CabinetResponses.h"

#include "base/files/FileReading.h"
#include "engine/impulse/ImpulseResponseLevel.h"

#include <juce_cryptography/juce_cryptography.h>

namespace suvel
{

std::shared_ptr<const SlotResponse> SlotResponse::fromBytes (juce::MemoryBlock bytes, const juce::String& fileName,
                                                             ImpulseResponseRead& result)
{
    auto slot = std::make_shared<SlotResponse>();
    // The reader is given the file name without its extension, so "Room.wav" is read as "Room".
    // Bytes the reader refuses give null, with the reason left in result.
    result = readImpulseResponse (bytes.getData(), bytes.getSize(),
                                  juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension(),
                                  slot->response);

    if (result != ImpulseResponseRead::ok)
        return {};

    slot->hash = juce::SHA256 (bytes).toHexString();
    slot->fileName = fileName;
    slot->fileBytes = std::move (bytes);
    return slot;
}

std::shared_ptr<const SlotResponse> SlotResponse::fromFile (const juce::File& file, ImpulseResponseRead& result)
{
    // The reader's own checks first, so that every refusal says what it says for the file.
    ImpulseResponse checked;
    result = readImpulseResponse (file, checked);

    if (result != ImpulseResponseRead::ok)
        return {};

    juce::MemoryBlock bytes;

    // The file is read again, this time as raw bytes, with the regular-file check and the size
    // limit. A failure there is reported as unreadable, and fromBytes then reads the samples once
    // more from those bytes.
    if (readRegularFile (file, maxImpulseResponseFileBytes, bytes) != FileRead::ok)
    {
        result = ImpulseResponseRead::unreadable;
        return {};
    }

    return fromBytes (std::move (bytes), file.getFileName(), result);
}

void CabinetResponses::set (int slot, std::shared_ptr<const SlotResponse> response)
{
    // An out-of-range slot is ignored, in the same way that get returns null for one.
    if (slot < 0 || slot >= numSlots)
        return;

    const std::lock_guard<std::mutex> hold (lock);
    slots[slot] = std::move (response);

    if (slots[slot] == nullptr)
    {
        for (auto* engine : engines)
            engine->getCabinetImpulses().clear (slot);

        return;
    }

    // The kernels are made at the stored rate. A response set before the first prepare is
    // therefore built at 48000, and prepare remakes it at the real rate.
    const auto prepared = prepareImpulseResponse (slots[slot]->response, rate);

    for (auto* engine : engines)
        engine->getCabinetImpulses().load (slot, ImpulseKernel::make (prepared));
}

std::shared_ptr<const SlotResponse> CabinetResponses::get (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return {};

    const std::lock_guard<std::mutex> hold (lock);
    return slots[slot];
}

bool CabinetResponses::holdsAny() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return slots[0] != nullptr || slots[1] != nullptr;
}

void CabinetResponses::prepare (double sampleRate)
{
    const std::lock_guard<std::mutex> hold (lock);
    rate = sampleRate;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (slots[slot] == nullptr)
        {
            for (auto* engine : engines)
                engine->getCabinetImpulses().install (slot, nullptr);

            continue;
        }

        const auto prepared = prepareImpulseResponse (slots[slot]->response, rate);

        for (auto* engine : engines)
            engine->getCabinetImpulses().install (slot, ImpulseKernel::make (prepared));
    }
}

} // namespace suvel
