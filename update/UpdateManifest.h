#pragma once

#include "core/ProgramVersion.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** The product word that every signed payload must carry in its "product". */
extern const char* const productIdentifier;

/** Checks a signed update document ("<Base64 payload>.<Base64 signature>") against an RSA-2048
    public key (Base64 of a DER SubjectPublicKeyInfo) and returns the manifest object, or void. */
juce::var verifySignedDocument (const juce::String& token, const juce::String& publicKeyBase64);

/** Whether a manifest describes an update this build may offer, download and launch. */
bool isValidUpdateManifest (const juce::var& manifest, int currentSequence);

} // namespace suvel
