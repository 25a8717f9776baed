/*
 * Checks the update path's gatekeeping in three layers: decodeStrictBase64 on its own, then
 * verifySignedDocument, then isValidUpdateManifest. verifySignedDocument turns a
 * "payload.signature" token and a base64 public key into a parsed manifest or a void var.
 * isValidUpdateManifest judges a manifest against a build sequence. Signed tokens come from the
 * test::signedDocument helper, keyed by name, and each refusal is detected by the result being
 * void rather than by any message. The rule cases set one property of an otherwise good manifest,
 * so each outcome rests on that property alone.
 */
#include "UpdateDocuments.h"

#include "update/StrictBase64.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePlatform.h"

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    // Encodes with JUCE's standard alphabet and padding, the form a good token uses; the malformed
    // cases below are made by editing this text.
    juce::String b64 (const juce::MemoryBlock& data) { return juce::Base64::toBase64 (data.getData(), data.getSize()); }

    // Takes the raw UTF-8 bytes without a terminator, so b64 of it is well-formed base64 whose
    // content is not a key.
    juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
} // namespace

TEST (StrictBase64, AcceptsOnlyTheStandardPaddedAlphabet)
{
    // ok is the expected return. decoded is what out must hold afterwards, and it is empty for
    // every refused input, so a failed decode must leave out empty.
    struct Case
    {
        const char* text;
        bool ok;
        const char* decoded;
    };
    // The accepted inputs cover each padding length: TWFu has none, TWE= has one, TQ== has two.
    // The refused ones include empty and unpadded text, URL-safe characters, whitespace, padding
    // in the middle or in excess, data after padding, and A===, where one character before the
    // padding cannot form a whole byte.
    const Case cases[] = {
        { "TWFu", true, "Man" },  { "TWE=", true, "Ma" },  { "TQ==", true, "M" },    { "", false, "" },
        { "TWE", false, "" },     { "TQ", false, "" },     { "TW-u", false, "" },    { "TW_u", false, "" },
        { "TW u", false, "" },    { "TW\nu", false, "" },  { "T=Fu", false, "" },    { "TQ===", false, "" },
        { "====", false, "" },    { "TQ==TWFu", false, "" }, { "A===", false, "" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock out;
        // The input is streamed into the failure message so a broken case names itself.
        EXPECT_EQ (decodeStrictBase64 (c.text, out), c.ok) << c.text;
        EXPECT_EQ (out.toString(), c.decoded) << c.text;
    }
}

TEST (SignedUpdateDocument, AcceptsAProperlySignedManifest)
{
    // The token is signed with the service key and checked with that key's public half, and the
    // object that comes back must also pass the same manifest rules as a downloaded one.
    const auto manifest = verifySignedDocument (test::signedDocument ("service", test::ownManifestDocument()).token(),
                                                test::publicKeyOf ("service"));
    ASSERT_TRUE (manifest.isObject());
    EXPECT_EQ (manifest["version"].toString(), "0.3.0");
    EXPECT_TRUE (isValidUpdateManifest (manifest, buildSequence));
}

TEST (SignedUpdateDocument, RefusesMalformedTokensBeforeAnyCryptography)
{
    const auto key = test::publicKeyOf ("service");
    const auto document = test::signedDocument ("service", test::ownManifestDocument());
    const auto& payload = document.payload;
    const auto& signature = document.signature;
    const auto good = document.token();
    // Guards the cases below: each is built from a token known to verify, so a void result can
    // only come from the one change that case makes.
    ASSERT_TRUE (verifySignedDocument (good, key).isObject());

    // Copies the real signature and zero-extends or truncates it to the given size while leaving
    // the payload intact, so only the signature length differs from a good token.
    auto signatureOfSize = [&] (size_t size)
    {
        juce::MemoryBlock s (signature);
        s.setSize (size, true);
        return b64 (payload) + "." + b64 (s);
    };

    // Each case breaks one format rule. The token must be exactly two strict-base64 parts joined
    // by one dot. The signature must decode to exactly 256 bytes. The payload must be non-empty
    // and at most 4096 bytes. The whole token must be at most 8192 characters. The last case pads
    // a good token with A characters to 8193, one over that limit.
    const std::pair<juce::String, const char*> cases[] = {
        { b64 (payload) + "." + b64 (signature) + ".", "three parts" },
        { b64 (payload) + b64 (signature), "no separator" },
        { b64 (payload).replaceCharacters ("+/", "-_") + "x" + "." + b64 (signature), "url-safe alphabet" },
        { b64 (payload).trimCharactersAtEnd ("=") + "." + b64 (signature).trimCharactersAtEnd ("="), "missing padding" },
        { signatureOfSize (255), "255-byte signature" },
        { signatureOfSize (257), "257-byte signature" },
        { "." + b64 (signature), "empty payload" },
        { b64 (juce::MemoryBlock (4097, true)) + "." + b64 (signature), "payload over 4096 bytes" },
        { good + juce::String::repeatedString ("A", 8193 - good.length()), "token over 8192 characters" },
    };

    for (const auto& [token, why] : cases)
        EXPECT_TRUE (verifySignedDocument (token, key).isVoid()) << why;

    // The token here is good, so each of these keys must fail on its own: too long at 4100
    // characters, empty, not strict base64 with the extra pad, or valid base64 whose bytes are not
    // a key.
    EXPECT_TRUE (verifySignedDocument (good, juce::String::repeatedString ("A", 4100)).isVoid()) << "key too long";
    EXPECT_TRUE (verifySignedDocument (good, "").isVoid()) << "no key";
    EXPECT_TRUE (verifySignedDocument (good, key + "=").isVoid()) << "undecodable key";
    EXPECT_TRUE (verifySignedDocument (good, b64 (bytesOf ("not a key"))).isVoid()) << "not a key";
}

TEST (SignedUpdateDocument, RefusesWrongKeysAndTamperedPayloads)
{
    const auto manifest = test::ownManifestDocument();
    const auto token = test::signedDocument ("service", manifest).token();

    EXPECT_TRUE (verifySignedDocument (token, test::publicKeyOf ("other")).isVoid()) << "another key";

    // Each key signed the manifest itself. The RSA-1024 and EC signatures already fail on their length;
    // the 2047-bit key's signature has the full 256 bytes, so only the key's size refuses it.
    for (const auto* key : { "rsa1024", "rsa2047", "ec" })
        EXPECT_TRUE (verifySignedDocument (test::signedDocument (key, manifest).token(), test::publicKeyOf (key)).isVoid())
            << key << " is not accepted";

    // An EC public key is checked against a signature made with the RSA service key.
    EXPECT_TRUE (verifySignedDocument (token, test::publicKeyOf ("ec")).isVoid()) << "not an RSA key";
    // Shows that the refusals above come from the keys themselves, since a different RSA-2048 key
    // verifying its own signature succeeds.
    EXPECT_TRUE (verifySignedDocument (test::signedDocument ("other", manifest).token(), test::publicKeyOf ("other")).isObject())
        << "any RSA-2048 key verifies its own signatures";

    auto tampered = test::signedDocument ("service", manifest);
    // Flips the lowest bit of payload byte 10, so the base64 stays well formed and only the
    // signature check can catch the change.
    static_cast<char*> (tampered.payload.getData())[10] ^= 1;
    EXPECT_TRUE (verifySignedDocument (tampered.token(), test::publicKeyOf ("service")).isVoid()) << "tampered payload";

    auto forged = test::signedDocument ("service", manifest);
    // Byte 100 lies inside the 256-byte signature, so the length check still passes and only
    // verification can refuse it.
    static_cast<char*> (forged.signature.getData())[100] ^= 1;
    EXPECT_TRUE (verifySignedDocument (forged.token(), test::publicKeyOf ("service")).isVoid()) << "tampered signature";
}

TEST (SignedUpdateDocument, ChecksSchemaAndProductOfTheSignedPayload)
{
    const auto key = test::publicKeyOf ("service");
    // Only the two manifest documents are expected through. Both platforms pass here whatever this
    // build is, because the platform is judged later by isValidUpdateManifest. Every other
    // document is correctly signed, so its refusal must come from the content check after the
    // signature.
    const std::pair<juce::String, bool> cases[] = {
        { "manifest-linux-x64", true },
        { "manifest-windows-x64", true },
        { "schema-2", false },
        { "schema-1.0", false },
        { "schema-text", false },
        { "product-case", false },
        { "array", false },
        { "not-json", false },
    };

    for (const auto& [document, accepted] : cases)
    {
        const auto signedDocument = test::signedDocument ("service", document);
        // An empty payload would be refused for its size alone, which would let a false case pass
        // for the wrong reason.
        ASSERT_FALSE (signedDocument.payload.isEmpty()) << document;
        EXPECT_EQ (verifySignedDocument (signedDocument.token(), key).isObject(), accepted) << document;
    }
}

// One property override, and whether the manifest carrying it must still be valid.
struct ManifestCase
{
    const char* key;
    juce::var value;
    bool valid;
};

// Lets gtest print a readable parameter in failure output instead of raw bytes.
void PrintTo (const ManifestCase& c, std::ostream* os) { *os << c.key << " = " << c.value.toString(); }

class UpdateManifestRules : public ::testing::TestWithParam<ManifestCase> {};

// Whichever of the two desktop identifiers this build is not, giving a real but foreign platform.
const juce::String otherPlatform = juce::String (updatePlatform.identifier) == "windows-x64" ? "linux-x64" : "windows-x64";

TEST_P (UpdateManifestRules, DecideWhetherAnUpdateIsOffered)
{
    const auto& c = GetParam();
    auto manifest = juce::JSON::parse (test::manifestJson());
    // Overwrites or adds the single property on the stock manifest before the whole object is
    // judged.
    manifest.getDynamicObject()->setProperty (c.key, c.value);
    EXPECT_EQ (isValidUpdateManifest (manifest, buildSequence), c.valid);
}

// The cases trace these rules. sequence must be an integer above the build's: 20 passes, 19 fails,
// 5000000000 shows 64-bit values are accepted, and 20.0 or "20" fail on type. version must be
// three numeric parts. size must be an integer from 1 to 536870912. url must be https with a host
// and no @ anywhere, though an IP and port are allowed. sha256 must be 64 lowercase hex
// characters. kind and platform must match exactly, case included.
INSTANTIATE_TEST_SUITE_P (
    Update, UpdateManifestRules,
    ::testing::Values (ManifestCase { "sequence", 20, true }, ManifestCase { "sequence", 19, false },
                       ManifestCase { "sequence", (juce::int64) 5000000000, true },
                       ManifestCase { "sequence", 20.0, false }, ManifestCase { "sequence", "20", false },
                       ManifestCase { "version", "10.0.12", true }, ManifestCase { "version", "0.3", false },
                       ManifestCase { "version", "0.3.0.1", false }, ManifestCase { "version", "0.3a.0", false },
                       ManifestCase { "version", "0..3", false }, ManifestCase { "version", 3, false },
                       ManifestCase { "size", 536870912, true }, ManifestCase { "size", 536870913, false },
                       ManifestCase { "size", 0, false }, ManifestCase { "size", 1000.0, false },
                       ManifestCase { "url", "http://downloads.example.test/a.deb", false },
                       ManifestCase { "url", "https:///a.deb", false },
                       ManifestCase { "url", "https://user@downloads.example.test/a.deb", false },
                       ManifestCase { "url", "https://downloads.example.test/a@b.deb", false },
                       ManifestCase { "url", "https://127.0.0.1:8443/a.deb", true },
                       ManifestCase { "sha256", juce::String::repeatedString ("AB", 32), false },
                       ManifestCase { "sha256", juce::String::repeatedString ("a", 63), false },
                       ManifestCase { "sha256", juce::String::repeatedString ("g", 64), false },
                       ManifestCase { "kind", "Update", false }, ManifestCase { "kind", "installer", false },
                       ManifestCase { "platform", juce::String (updatePlatform.identifier).toUpperCase(), false },
                       ManifestCase { "platform", otherPlatform, false },
                       ManifestCase { "platform", "macos-universal", false }));

// Anything that is not a JSON object is refused before any property is read.
TEST (UpdateManifestRulesGeneral, NonObjectsAndTheBuildsOwnPlatform)
{
    EXPECT_FALSE (isValidUpdateManifest (juce::var(), buildSequence));
    EXPECT_FALSE (isValidUpdateManifest (juce::var ("text"), buildSequence));
    EXPECT_FALSE (isValidUpdateManifest (juce::JSON::parse ("[{\"kind\": \"update\"}]"), buildSequence));
    // getPlatformId reports the same identifier that the platform cases compare against.
    EXPECT_EQ (getPlatformId(), updatePlatform.identifier);
    // The stock manifest passes against build 19 and fails against 20, so its sequence must be
    // strictly greater than the build's; an equal sequence offers no update.
    EXPECT_TRUE (isValidUpdateManifest (juce::JSON::parse (test::manifestJson()), 19));
    EXPECT_FALSE (isValidUpdateManifest (juce::JSON::parse (test::manifestJson()), 20));
}
