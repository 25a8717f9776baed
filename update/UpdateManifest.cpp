/*
 * Turns a signed update token into a manifest and decides whether that manifest may be acted on.
 * verifySignedDocument splits the token and decodes both halves and the key. It checks the RSA
 * signature over the payload's SHA-256 before any parsing. It then requires well-formed UTF-8, a
 * JSON object, schema 1 and the product word. isValidUpdateManifest checks each field the service
 * later relies on: kind, platform, a sequence newer than the caller's, version, size, address and
 * digest.
 */
#include "update/UpdateManifest.h"

#include <juce_cryptography/juce_cryptography.h>

#include "base/text/JsonText.h"
#include "base/text/Utf8Text.h"
#include "update/SignatureCheck.h"
#include "update/StrictBase64.h"
#include "update/UpdatePlatform.h"

namespace suvel
{

const char* const productIdentifier = "orlavi-suvel";

juce::String getPlatformId()
{
    return updatePlatform.identifier;
}

namespace
{
    constexpr int maximumTokenLength = 8192;
    constexpr int maximumKeyLength = 4096;
    constexpr size_t maximumPayloadSize = 4096;
    // Every RSA-2048 signature is 256 bytes long.
    constexpr size_t signatureSize = 256;
    // 536870912 bytes is 512 MiB.
    constexpr juce::int64 maximumInstallerSize = 536870912;

    // JSON integers only: a number written with a point or exponent parses as a double.
    bool isInteger (const juce::var& value) { return value.isInt() || value.isInt64(); }

    bool isValidVersion (const juce::String& version)
    {
        juce::StringArray parts;
        // "1.2.3" gives three parts. "1..3" and "1.2" both fail, either through an empty part or
        // through the part count.
        parts.addTokens (version, ".", "");

        if (parts.size() != 3)
            return false;

        for (const auto& part : parts)
            if (part.isEmpty() || ! part.containsOnly ("0123456789"))
                return false;

        return true;
    }

    bool isValidInstallerAddress (const juce::String& address)
    {
        // The framework's parser skips extra slashes, so the authority itself must be non-empty too.
        const auto authority = address.substring (8).upToFirstOccurrenceOf ("/", false, false);
        return address.startsWith ("https://") && ! address.containsChar ('@') && authority.isNotEmpty()
            && juce::URL (address).getDomain().isNotEmpty();
    }

    bool isValidDigest (const juce::String& digest)
    {
        // Only lowercase hex is accepted, which is the form of the download's computed hash that
        // the service compares against.
        return digest.length() == 64 && digest.containsOnly ("0123456789abcdef");
    }
} // namespace

juce::var verifySignedDocument (const juce::String& token, const juce::String& publicKeyBase64)
{
    if (token.length() > maximumTokenLength || publicKeyBase64.length() > maximumKeyLength)
        return {};

    juce::StringArray pieces;
    pieces.addTokens (token, ".", "");

    if (pieces.size() != 2)
        return {};

    juce::MemoryBlock payload, signature, key;
    // Decode results are not checked here: a failed decode leaves its block empty, and the size
    // checks below reject that.
    decodeStrictBase64 (pieces[0], payload);
    decodeStrictBase64 (pieces[1], signature);
    decodeStrictBase64 (publicKeyBase64, key);

    if (payload.isEmpty() || payload.getSize() > maximumPayloadSize || signature.getSize() != signatureSize || key.isEmpty())
        return {};

    const juce::SHA256 digest (payload);

    // The signature is checked before the UTF-8 or JSON parsing, so only signed bytes ever reach
    // the parser.
    if (! verifyRsaSha256Signature (key, digest.getRawData(), signature)
        || ! isWellFormedUtf8 (static_cast<const char*> (payload.getData()), payload.getSize()))
        return {};

    auto manifest = parseJsonText (juce::String::fromUTF8 (static_cast<const char*> (payload.getData()),
                                                           (int) payload.getSize()));

    // Any failure returns a void var, the same result as an unsigned or malformed token.
    if (manifest.getDynamicObject() == nullptr || ! isInteger (manifest["schema"]) || (juce::int64) manifest["schema"] != 1
        || manifest["product"].toString() != productIdentifier)
        return {};

    return manifest;
}

bool isValidUpdateManifest (const juce::var& manifest, int currentSequence)
{
    if (manifest.getDynamicObject() == nullptr)
        return false;

    const auto& sequence = manifest["sequence"];
    const auto& size = manifest["size"];

    // The sequence must be strictly greater than currentSequence, so a manifest with an equal or
    // older sequence is refused.
    return manifest["kind"].isString() && manifest["kind"].toString() == "update"
        && manifest["platform"].isString() && manifest["platform"].toString() == getPlatformId()
        && isInteger (sequence) && (juce::int64) sequence > (juce::int64) currentSequence
        && manifest["version"].isString() && isValidVersion (manifest["version"].toString())
        && isInteger (size) && (juce::int64) size > 0 && (juce::int64) size <= maximumInstallerSize
        && manifest["url"].isString() && isValidInstallerAddress (manifest["url"].toString())
        && manifest["sha256"].isString() && isValidDigest (manifest["sha256"].toString());
}

} // namespace suvel
