/*
 * Carries the cabinet's held responses in a state tree and reads them back.
 * makeImpulseResponsesTree stores each held slot's bytes gzip-compressed at level 9 and in base64.
 * dropLargestImpulseResponse lets a caller shrink an oversized block one response at a time.
 * readImpulseResponsesTree decodes each slot child into a response plus a status line. A child
 * stripped of its bytes decodes as empty text, so it comes back as a missing response that keeps
 * its name.
 */
#include "core/sound/StateImpulses.h"

namespace suvel
{

namespace
{
    const juce::Identifier treeType ("CabinetIRs"), slotType ("CabinetIR"), slotId ("slot"), fileId ("file"),
        hashId ("sha256"), dataId ("data");

    juce::String encode (const juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream compressed;
        {
            juce::GZIPCompressorOutputStream zip (compressed, 9);
            zip.write (bytes.getData(), bytes.getSize());
        }

        return juce::Base64::toBase64 (compressed.getData(), compressed.getDataSize());
    }

    bool decode (const juce::String& text, juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream compressed;

        // Empty text, as left by dropLargestImpulseResponse, fails here, so that slot reads as
        // missing.
        if (text.isEmpty() || ! juce::Base64::convertFromBase64 (compressed, text))
            return false;

        juce::MemoryInputStream source (compressed.getData(), compressed.getDataSize(), false);
        juce::GZIPDecompressorInputStream unzip (source);
        juce::MemoryOutputStream out;
        char chunk[65536];

        // Never more than a response file may hold, whatever the compressed bytes say.
        while (! unzip.isExhausted())
        {
            const int got = unzip.read (chunk, (int) sizeof (chunk));

            if (got <= 0)
                break;

            // The check comes before the write, so out never exceeds the limit. The int64 sum
            // cannot overflow for a large buffer.
            if ((juce::int64) out.getDataSize() + got > maxImpulseResponseFileBytes)
                return false;

            out.write (chunk, (size_t) got);
        }

        bytes = out.getMemoryBlock();
        // A stream that inflates to nothing is treated as unreadable, just like bad base64.
        return bytes.getSize() > 0;
    }
}

juce::ValueTree makeImpulseResponsesTree (const SlotResponses& slots)
{
    juce::ValueTree tree (treeType);

    for (int s = 0; s < (int) slots.size(); ++s)
        if (const auto& slot = slots[(size_t) s])
            tree.appendChild (juce::ValueTree (slotType, { { slotId, s }, { fileId, slot->fileName },
                                                           { hashId, slot->hash }, { dataId, encode (slot->fileBytes) } }),
                              nullptr);

    return tree;
}

bool dropLargestImpulseResponse (juce::ValueTree& responses)
{
    juce::ValueTree largest;

    // Sizes are compared by base64 text length, which follows the compressed size, not the raw
    // file size.
    for (auto child : responses)
        if (child.hasProperty (dataId)
            && (! largest.isValid() || child[dataId].toString().length() > largest[dataId].toString().length()))
            largest = child;

    if (! largest.isValid())
        return false;

    // Slot, file name and hash stay, so a later read reports this slot as missing under its name.
    largest.removeProperty (dataId, nullptr);
    return true;
}

std::array<RestoredImpulse, CabinetResponses::numSlots> readImpulseResponsesTree (const juce::ValueTree& responses)
{
    std::array<RestoredImpulse, CabinetResponses::numSlots> restored;
    std::array<bool, CabinetResponses::numSlots> seen {};

    for (const auto& child : responses)
    {
        // Children of another type get -1 and are skipped. The seen flags keep the first child for
        // a slot and skip any repeat of it.
        const int slot = child.hasType (slotType) ? (int) child[slotId] : -1;

        if (slot < 0 || slot >= CabinetResponses::numSlots || std::exchange (seen[(size_t) slot], true))
            continue;

        // Only the last path part is kept, so a stored "dir/room.wav" becomes "room.wav".
        const auto fileName = juce::File::createFileWithoutCheckingPath (child[fileId].toString()).getFileName();
        const auto name = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();
        juce::MemoryBlock bytes;

        if (! decode (child[dataId].toString(), bytes))
        {
            restored[(size_t) slot].problem = describeImpulseResponseRead (ImpulseResponseRead::missing, name);
            continue;
        }

        ImpulseResponseRead result;
        restored[(size_t) slot].response = SlotResponse::fromBytes (std::move (bytes), fileName, result);

        if (result != ImpulseResponseRead::ok)
            restored[(size_t) slot].problem = describeImpulseResponseRead (result, name);
    }

    return restored;
}

} // namespace suvel
