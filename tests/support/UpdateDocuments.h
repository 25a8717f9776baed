#pragma once

// Update documents for tests: manifests as JSON text, and documents signed at build time by the openssl
// tool (signing/make_signed_documents.sh), so every build's signature check meets the same table.

#include "SignedTestDocuments.h"

#include "update/UpdatePlatform.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace suvel::test
{

/** A manifest this build accepts, as JSON text; fields can be replaced through the callback. */
inline juce::String manifestJson (const std::function<void (juce::DynamicObject&)>& edit = {})
{
    juce::DynamicObject::Ptr manifest (new juce::DynamicObject());
    manifest->setProperty ("schema", 1);
    manifest->setProperty ("product", "orlavi-suvel");
    manifest->setProperty ("kind", "update");
    manifest->setProperty ("platform", updatePlatform.identifier);
    manifest->setProperty ("sequence", 20);
    manifest->setProperty ("version", "0.3.0");
    manifest->setProperty ("size", 1000);
    manifest->setProperty ("url", "https://downloads.example.test/suvel-setup");
    manifest->setProperty ("sha256", juce::String::repeatedString ("ab", 32));

    if (edit)
        edit (*manifest);

    return juce::JSON::toString (juce::var (manifest.get()), true);
}

/** Base64 of the DER SubjectPublicKeyInfo of one of the build's test keys: "service" and "other"
    (RSA-2048), "rsa2047", "rsa1024", "ec" (P-256). */
inline juce::String publicKeyOf (const juce::String& key)
{
    for (const auto& k : signed_documents::keys)
        if (key == k.name)
            return k.publicKeyBase64;

    return {};
}

/** One document of signing/documents.txt as the key signed it. */
struct SignedDocument
{
    juce::MemoryBlock payload, signature;

    /** "<Base64 payload>.<Base64 signature>", the signed document's wire form. */
    juce::String token() const
    {
        return juce::Base64::toBase64 (payload.getData(), payload.getSize()) + "."
             + juce::Base64::toBase64 (signature.getData(), signature.getSize());
    }
};

inline SignedDocument signedDocument (const juce::String& key, const juce::String& document)
{
    SignedDocument result;

    for (const auto& d : signed_documents::documents)
    {
        if (key == d.key && document == d.name)
        {
            juce::MemoryOutputStream payload (result.payload, false), signature (result.signature, false);
            juce::Base64::convertFromBase64 (payload, d.payloadBase64);
            juce::Base64::convertFromBase64 (signature, d.signatureBase64);
        }
    }

    return result;
}

/** The manifest signed for this build's own platform. */
inline juce::String ownManifestDocument() { return juce::String ("manifest-") + updatePlatform.identifier; }

} // namespace suvel::test
