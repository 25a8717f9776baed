#pragma once

// Signing side of the update protocol, for tests: the service's half that the program never has.

#include "UpdateDocuments.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#if JUCE_WINDOWS
 #include <mbedtls/ctr_drbg.h>
 #include <mbedtls/entropy.h>
 #include <mbedtls/pk.h>
 #include <cstring>
#else
 #include <openssl/evp.h>
 #include <openssl/rsa.h>
 #include <openssl/x509.h>
#endif

#include <memory>

namespace suvel::test
{

#if JUCE_WINDOWS
/** On Windows, through Mbed TLS, with the service key the build made (see UpdateDocuments.h). */
class SigningKey
{
public:
    SigningKey()
    {
        mbedtls_pk_init (&key);
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&random);
        ready = mbedtls_ctr_drbg_seed (&random, mbedtls_entropy_func, &entropy, nullptr, 0) == 0
             && mbedtls_pk_parse_key (&key, reinterpret_cast<const unsigned char*> (signed_documents::servicePrivateKeyPem),
                                      std::strlen (signed_documents::servicePrivateKeyPem) + 1, nullptr, 0)
                    == 0;
    }

    ~SigningKey()
    {
        mbedtls_pk_free (&key);
        mbedtls_ctr_drbg_free (&random);
        mbedtls_entropy_free (&entropy);
    }

    SigningKey (const SigningKey&) = delete;
    SigningKey& operator= (const SigningKey&) = delete;

    /** Base64 of the DER SubjectPublicKeyInfo, as the program stores its verification key. */
    juce::String publicKeyBase64() const { return publicKeyOf ("service"); }

    /** RSASSA-PKCS1-v1_5 with SHA-256 over the bytes; empty when the key could not be read. */
    juce::MemoryBlock sign (const juce::MemoryBlock& data) const
    {
        const auto digest = juce::SHA256 (data).getRawData();
        juce::MemoryBlock signature (MBEDTLS_PK_SIGNATURE_MAX_SIZE);
        size_t length = 0;

        if (! ready
            || mbedtls_pk_sign (&key, MBEDTLS_MD_SHA256, static_cast<const unsigned char*> (digest.getData()), digest.getSize(),
                                static_cast<unsigned char*> (signature.getData()), &length, mbedtls_ctr_drbg_random, &random)
                   != 0)
            return {};

        signature.setSize (length);
        return signature;
    }

    /** "<Base64 payload>.<Base64 signature>" over the manifest text. */
    juce::String makeToken (const juce::String& manifestJson) const;

private:
    mutable mbedtls_pk_context key;
    mutable mbedtls_entropy_context entropy;
    mutable mbedtls_ctr_drbg_context random;
    bool ready = false;
};
#else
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
    juce::String makeToken (const juce::String& manifestJson) const;

private:
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key { nullptr, &EVP_PKEY_free };
};
#endif

inline juce::String SigningKey::makeToken (const juce::String& manifestJson) const
{
    SignedDocument document;
    document.payload = juce::MemoryBlock (manifestJson.toRawUTF8(), manifestJson.getNumBytesAsUTF8());
    document.signature = sign (document.payload);
    return document.token();
}

} // namespace suvel::test
