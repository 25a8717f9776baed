#include "UpdateSigning.h"

#include "update/StrictBase64.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePlatform.h"

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    const test::SigningKey& serviceKey()
    {
        static const test::SigningKey key;
        return key;
    }

    juce::String b64 (const juce::MemoryBlock& data) { return juce::Base64::toBase64 (data.getData(), data.getSize()); }

    juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
} // namespace

TEST (StrictBase64, AcceptsOnlyTheStandardPaddedAlphabet)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* decoded;
    };
    const Case cases[] = {
        { "TWFu", true, "Man" },  { "TWE=", true, "Ma" },  { "TQ==", true, "M" },    { "", false, "" },
        { "TWE", false, "" },     { "TQ", false, "" },     { "TW-u", false, "" },    { "TW_u", false, "" },
        { "TW u", false, "" },    { "TW\nu", false, "" },  { "T=Fu", false, "" },    { "TQ===", false, "" },
        { "====", false, "" },    { "TQ==TWFu", false, "" }, { "A===", false, "" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock out;
        EXPECT_EQ (decodeStrictBase64 (c.text, out), c.ok) << c.text;
        EXPECT_EQ (out.toString(), c.decoded) << c.text;
    }
}

TEST (SignedUpdateDocument, AcceptsAProperlySignedManifest)
{
    const auto manifest = verifySignedDocument (serviceKey().makeToken (test::manifestJson()), serviceKey().publicKeyBase64());
    ASSERT_TRUE (manifest.isObject());
    EXPECT_EQ (manifest["version"].toString(), "0.3.0");
    EXPECT_TRUE (isValidUpdateManifest (manifest, buildSequence));
}

TEST (SignedUpdateDocument, RefusesMalformedTokensBeforeAnyCryptography)
{
    const auto key = serviceKey().publicKeyBase64();
    const auto payload = bytesOf (test::manifestJson());
    const auto signature = serviceKey().sign (payload);
    const auto good = b64 (payload) + "." + b64 (signature);

    auto signatureOfSize = [&] (size_t size)
    {
        juce::MemoryBlock s (signature);
        s.setSize (size, true);
        return b64 (payload) + "." + b64 (s);
    };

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

    EXPECT_TRUE (verifySignedDocument (good, juce::String::repeatedString ("A", 4100)).isVoid()) << "key too long";
    EXPECT_TRUE (verifySignedDocument (good, "").isVoid()) << "no key";
    EXPECT_TRUE (verifySignedDocument (good, key + "=").isVoid()) << "undecodable key";
}

TEST (SignedUpdateDocument, RefusesWrongKeysAndTamperedPayloads)
{
    const auto token = serviceKey().makeToken (test::manifestJson());

    EXPECT_TRUE (verifySignedDocument (token, test::SigningKey().publicKeyBase64()).isVoid()) << "another key";

    const test::SigningKey smallKey (1024);
    EXPECT_TRUE (verifySignedDocument (smallKey.makeToken (test::manifestJson()), smallKey.publicKeyBase64()).isVoid())
        << "RSA-1024 is not accepted";

    const test::SigningKey ecKey (0, EVP_PKEY_EC);
    EXPECT_TRUE (verifySignedDocument (token, ecKey.publicKeyBase64()).isVoid()) << "not an RSA key";

    auto tampered = bytesOf (test::manifestJson());
    const auto signature = serviceKey().sign (tampered);
    static_cast<char*> (tampered.getData())[10] ^= 1;
    EXPECT_TRUE (verifySignedDocument (b64 (tampered) + "." + b64 (signature), serviceKey().publicKeyBase64()).isVoid());
}

TEST (SignedUpdateDocument, ChecksSchemaAndProductOfTheSignedPayload)
{
    const auto key = serviceKey().publicKeyBase64();
    const auto json = test::manifestJson();
    const std::pair<juce::String, bool> cases[] = {
        { json, true },
        { json.replace ("\"schema\": 1", "\"schema\": 2"), false },
        { json.replace ("\"schema\": 1", "\"schema\": 1.0"), false },
        { json.replace ("\"schema\": 1", "\"schema\": \"1\""), false },
        { json.replace ("orlavi-suvel", "Orlavi-Suvel"), false },
        { "[1, 2, 3]", false },
        { "not json", false },
    };

    for (const auto& [text, accepted] : cases)
        EXPECT_EQ (verifySignedDocument (serviceKey().makeToken (text), key).isObject(), accepted) << text;
}

struct ManifestCase
{
    const char* key;
    juce::var value;
    bool valid;
};

void PrintTo (const ManifestCase& c, std::ostream* os) { *os << c.key << " = " << c.value.toString(); }

class UpdateManifestRules : public ::testing::TestWithParam<ManifestCase> {};

TEST_P (UpdateManifestRules, DecideWhetherAnUpdateIsOffered)
{
    const auto& c = GetParam();
    auto manifest = juce::JSON::parse (test::manifestJson());
    manifest.getDynamicObject()->setProperty (c.key, c.value);
    EXPECT_EQ (isValidUpdateManifest (manifest, buildSequence), c.valid);
}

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
                       ManifestCase { "platform", "windows-x64", false },
                       ManifestCase { "platform", "Linux-x64", false }));

TEST (UpdateManifestRulesGeneral, NonObjectsAndTheBuildsOwnPlatform)
{
    EXPECT_FALSE (isValidUpdateManifest (juce::var(), buildSequence));
    EXPECT_FALSE (isValidUpdateManifest (juce::var ("text"), buildSequence));
    EXPECT_FALSE (isValidUpdateManifest (juce::JSON::parse ("[{\"kind\": \"update\"}]"), buildSequence));
    EXPECT_EQ (getPlatformId(), updatePlatform.identifier);
    EXPECT_TRUE (isValidUpdateManifest (juce::JSON::parse (test::manifestJson()), 19));
    EXPECT_FALSE (isValidUpdateManifest (juce::JSON::parse (test::manifestJson()), 20));
}
