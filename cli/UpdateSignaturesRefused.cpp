// suvel-render checks for no updates (its processor is made with update checks off), so the update
// service it carries verifies nothing: its signature check refuses every signature here, in place
// of the OpenSSL one, and the renderer starts without loading OpenSSL's library.

#include "update/SignatureCheck.h"

#if ! JUCE_WINDOWS

namespace suvel
{

bool verifyRsaSha256Signature (const juce::MemoryBlock&, const juce::MemoryBlock&, const juce::MemoryBlock&)
{
    return false;
}

} // namespace suvel

#endif
