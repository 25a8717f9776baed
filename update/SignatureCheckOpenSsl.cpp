/*
 * Checks an RSA-2048 PKCS#1 v1.5 signature over a SHA-256 digest that has already been computed,
 * using OpenSSL. The DER public key is parsed first and anything but a 2048-bit RSA key is
 * refused. A verify context set to PKCS#1 padding and SHA-256 then makes the decision.
 */
#include "update/SignatureCheck.h"

#if ! JUCE_WINDOWS

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace suvel
{

bool verifyRsaSha256Signature (const juce::MemoryBlock& subjectPublicKeyInfo,
                               const juce::MemoryBlock& sha256Digest,
                               const juce::MemoryBlock& signature)
{
    // 32 bytes is a SHA-256 digest and 256 bytes is the length of every RSA-2048 signature, so
    // other sizes fail before any parsing.
    if (subjectPublicKeyInfo.isEmpty() || sha256Digest.getSize() != 32 || signature.getSize() != 256)
        return false;

    auto* der = static_cast<const unsigned char*> (subjectPublicKeyInfo.getData());
    // d2i_PUBKEY returns null on malformed DER; the owning pointer frees the key on every return
    // path.
    const std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key (
        d2i_PUBKEY (nullptr, &der, (long) subjectPublicKeyInfo.getSize()), &EVP_PKEY_free);

    if (key == nullptr || EVP_PKEY_base_id (key.get()) != EVP_PKEY_RSA || EVP_PKEY_bits (key.get()) != 2048)
        return false;

    const std::unique_ptr<EVP_PKEY_CTX, decltype (&EVP_PKEY_CTX_free)> context (EVP_PKEY_CTX_new (key.get(), nullptr),
                                                                              &EVP_PKEY_CTX_free);

    // Each step must return exactly 1. The digest is passed in already hashed, so the payload
    // itself is never hashed here.
    return context != nullptr
        && EVP_PKEY_verify_init (context.get()) == 1
        && EVP_PKEY_CTX_set_rsa_padding (context.get(), RSA_PKCS1_PADDING) == 1
        && EVP_PKEY_CTX_set_signature_md (context.get(), EVP_sha256()) == 1
        && EVP_PKEY_verify (context.get(),
                            static_cast<const unsigned char*> (signature.getData()), signature.getSize(),
                            static_cast<const unsigned char*> (sha256Digest.getData()), sha256Digest.getSize())
               == 1;
}

} // namespace suvel

#endif
