#pragma once

// Signing side of the update protocol, for tests: the service's half that the program never has.

#include "UpdateDocuments.h"

#include <juce_core/juce_core.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace suvel::test
{

class SigningKey
{
public:
    /** A fresh RSA key of the given size (2048 for the real protocol). */
    explicit SigningKey (int bits = 2048, int type = EVP_PKEY_RSA)
    {
        if (type == EVP_PKEY_RSA)
            key.reset (EVP_RSA_gen ((unsigned int) bits));
        else
            key.reset (EVP_EC_gen ("P-256"));
    }

    /** Base64 of the DER SubjectPublicKeyInfo, as the program stores its verification key. */
    juce::String publicKeyBase64() const
    {
        unsigned char* der = nullptr;
        const auto length = i2d_PUBKEY (key.get(), &der);
        const auto text = juce::Base64::toBase64 (der, (size_t) length);
        OPENSSL_free (der);
        return text;
    }

    /** RSASSA-PKCS1-v1_5 with SHA-256 over the bytes. */
    juce::MemoryBlock sign (const juce::MemoryBlock& data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        size_t length = 0;
        EVP_DigestSignInit (context.get(), nullptr, EVP_sha256(), nullptr, key.get());
        EVP_DigestSignUpdate (context.get(), data.getData(), data.getSize());
        EVP_DigestSignFinal (context.get(), nullptr, &length);
        juce::MemoryBlock signature (length);
        EVP_DigestSignFinal (context.get(), static_cast<unsigned char*> (signature.getData()), &length);
        signature.setSize (length);
        return signature;
    }

    /** "<Base64 payload>.<Base64 signature>" over the manifest text. */
    juce::String makeToken (const juce::String& manifestJson) const
    {
        const juce::MemoryBlock payload (manifestJson.toRawUTF8(), manifestJson.getNumBytesAsUTF8());
        const auto signature = sign (payload);
        return juce::Base64::toBase64 (payload.getData(), payload.getSize()) + "."
             + juce::Base64::toBase64 (signature.getData(), signature.getSize());
    }

private:
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key { nullptr, &EVP_PKEY_free };
};

} // namespace suvel::test
