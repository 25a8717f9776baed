#include "update/SignatureCheck.h"

#if JUCE_WINDOWS

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

namespace suvel
{

namespace
{
    /** The key's size in bits, read from its exported public blob: the header gives where the modulus
        lies, and the modulus' leading byte the exact count. 0 when it is no RSA key. The blob works
        everywhere, whereas Wine lacks the key-length property query. */
    ULONG rsaKeyBits (BCRYPT_KEY_HANDLE key)
    {
        ULONG size = 0;
        if (BCryptExportKey (key, nullptr, BCRYPT_RSAPUBLIC_BLOB, nullptr, 0, &size, 0) != 0 || size < sizeof (BCRYPT_RSAKEY_BLOB))
            return 0;

        std::vector<UCHAR> blob (size);
        if (BCryptExportKey (key, nullptr, BCRYPT_RSAPUBLIC_BLOB, blob.data(), size, &size, 0) != 0 || size < sizeof (BCRYPT_RSAKEY_BLOB))
            return 0;

        BCRYPT_RSAKEY_BLOB header;
        std::memcpy (&header, blob.data(), sizeof (header));
        const size_t modulusStart = sizeof (header) + header.cbPublicExp;

        if (header.Magic != BCRYPT_RSAPUBLIC_MAGIC || header.cbModulus == 0 || modulusStart + header.cbModulus > size)
            return 0;

        // The modulus is big-endian; leading zero bytes and bits do not count.
        ULONG bits = header.cbModulus * 8;
        for (size_t i = modulusStart; i < modulusStart + header.cbModulus; ++i, bits -= 8)
            if (const auto leading = blob[i]; leading != 0)
            {
                for (UCHAR mask = 0x80; (leading & mask) == 0; mask >>= 1)
                    --bits;
                return bits;
            }

        return 0;
    }
} // namespace

bool verifyRsaSha256Signature (const juce::MemoryBlock& subjectPublicKeyInfo,
                               const juce::MemoryBlock& sha256Digest,
                               const juce::MemoryBlock& signature)
{
    if (subjectPublicKeyInfo.isEmpty() || sha256Digest.getSize() != 32 || signature.getSize() != 256)
        return false;

    CERT_PUBLIC_KEY_INFO* keyInfo = nullptr;
    DWORD keyInfoSize = 0;

    if (! CryptDecodeObjectEx (X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                               static_cast<const BYTE*> (subjectPublicKeyInfo.getData()), (DWORD) subjectPublicKeyInfo.getSize(),
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &keyInfo, &keyInfoSize))
        return false;

    BCRYPT_KEY_HANDLE key = nullptr;
    const bool imported = CryptImportPublicKeyInfoEx2 (X509_ASN_ENCODING, keyInfo, 0, nullptr, &key);
    LocalFree (keyInfo);

    if (! imported)
        return false;

    BCRYPT_PKCS1_PADDING_INFO padding { BCRYPT_SHA256_ALGORITHM };
    const bool verified = rsaKeyBits (key) == 2048
                       && BCryptVerifySignature (key, &padding,
                                                 static_cast<PUCHAR> (const_cast<void*> (sha256Digest.getData())), (ULONG) sha256Digest.getSize(),
                                                 static_cast<PUCHAR> (const_cast<void*> (signature.getData())), (ULONG) signature.getSize(),
                                                 BCRYPT_PAD_PKCS1)
                              == 0;
    BCryptDestroyKey (key);
    return verified;
}

} // namespace suvel

#endif
