#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Verifies an RSASSA-PKCS1-v1_5 signature over a SHA-256 digest with an RSA-2048 public key given as
    the DER encoding of an X.509 SubjectPublicKeyInfo. Any other key kind or size is refused. */
bool verifyRsaSha256Signature (const juce::MemoryBlock& subjectPublicKeyInfo,
                               const juce::MemoryBlock& sha256Digest,
                               const juce::MemoryBlock& signature);

} // namespace suvel
