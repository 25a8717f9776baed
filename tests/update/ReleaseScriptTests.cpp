// tools/make-release.sh run on stand-in packages, its manifests checked by the service's own code, so
// the publisher and the program can never disagree on the format.

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS

#include "BuildPaths.h"
#include "TestFolders.h"

#include "base/text/JsonText.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePlatform.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    // exitCode stays -1 when the script could not start or did not finish in time.
    struct ScriptRun
    {
        int exitCode = -1;
        juce::String output;
    };

    class ReleaseScript : public ::testing::Test
    {
    protected:
        // The sequence of the release that the suite publishes first; the cases below step one
        // above or below it.
        static constexpr int buildSequenceOfRelease = 30;
        static constexpr const char* downloadBase = "https://downloads.example.test/suvel";

        static void SetUpTestSuite()
        {
            // The folder and key live for the whole suite as heap objects behind static pointers.
            // SetUpTestSuite creates them and TearDownTestSuite frees them.
            folder = new juce::File (test::makeUniqueFolder ("suvel-release-script-"));
            // key.pem is the signing key the build cache names. other.pem is a second key the
            // build does not verify with. public.der is key.pem's public half, read below as
            // Base64.
            ASSERT_TRUE (openssl ({ "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "key.pem" }));
            ASSERT_TRUE (openssl ({ "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "other.pem" }));
            ASSERT_TRUE (openssl ({ "pkey", "-in", "key.pem", "-pubout", "-outform", "DER", "-out", "public.der" }));

            juce::MemoryBlock der;
            ASSERT_TRUE (file ("public.der").loadFileAsData (der));
            publicKey = new juce::String (juce::Base64::toBase64 (der.getData(), der.getSize()));

            // Seed 7 makes both package files the same sizes, 3000 to 5999 bytes, and the same
            // contents on every run.
            juce::Random random (7);
            for (const auto* name : { "orlavi-suvel_0.3.0_amd64.deb", "Suvel-0.3.0-Setup.exe" })
            {
                juce::MemoryBlock bytes ((size_t) 3000 + (size_t) random.nextInt (3000));
                random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                ASSERT_TRUE (file (name).replaceWithData (bytes.getData(), bytes.getSize()));
            }

            // The release users have now, which the releases below must climb above.
            const auto published = release ("published", buildSequenceOfRelease, { "--first" });
            ASSERT_EQ (published.exitCode, 0) << published.output;
        }

        static void TearDownTestSuite()
        {
            folder->deleteRecursively();
            delete folder;
            delete publicKey;
        }

        static juce::File file (const juce::String& name) { return folder->getChildFile (name); }

        // Every argument ending in .pem or .der is rewritten to a path inside the suite folder.
        // The output is read to its end before waiting, and the comma expression makes that step
        // count as true.
        static bool openssl (juce::StringArray arguments)
        {
            for (auto& argument : arguments)
                if (argument.endsWith (".pem") || argument.endsWith (".der"))
                    argument = file (argument).getFullPathName();

            arguments.insert (0, "openssl");
            juce::ChildProcess process;
            return process.start (arguments, juce::ChildProcess::wantStdErr) && (process.readAllProcessOutput(), true)
                && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
        }

        /** A stand-in for a configured build: the CMake cache entries the script reads. */
        static juce::File buildWithSequence (int sequence)
        {
            // One build folder per sequence, rewritten on each call, so repeated releases at one
            // sequence reuse it.
            const auto build = file ("build-" + juce::String (sequence));
            build.createDirectory();
            // The cache gives version 0.3.0, the sequence and the verification key, which is
            // key.pem's public key.
            build.getChildFile ("CMakeCache.txt")
                .replaceWithText ("CMAKE_PROJECT_VERSION:STATIC=0.3.0\nSUVEL_BUILD_SEQUENCE:STRING=" + juce::String (sequence)
                                  + "\nSUVEL_UPDATE_VERIFICATION_KEY:STRING=" + *publicKey + "\n",
                                  false, false, "\n");
            return build;
        }

        static ScriptRun runScript (const juce::StringArray& arguments)
        {
            // The script sits under tools beside the tests' source folder.
            juce::StringArray command { juce::File (buildPaths::testsSource).getSiblingFile ("tools/make-release.sh").getFullPathName() };
            command.addArray (arguments);
            juce::ChildProcess process;
            ScriptRun run;

            // Output is read before waiting so the script can finish writing; a timeout of 120
            // seconds leaves exitCode at -1.
            if (process.start (command))
            {
                run.output = process.readAllProcessOutput();
                if (process.waitForProcessToFinish (120000))
                    run.exitCode = (int) process.getExitCode();
            }

            return run;
        }

        /** The script on the stand-in packages, for a build of the given sequence, into a release folder of
            that name; `more` adds options, `without` leaves out one of these with its value. */
        static ScriptRun release (const juce::String& name, int sequence, const juce::StringArray& more,
                                  const juce::String& without = {})
        {
            juce::StringArray arguments { "--key", file ("key.pem").getFullPathName(), "--url", downloadBase + juce::String ("/"),
                                          "--out", file (name).getFullPathName(), "--build",
                                          buildWithSequence (sequence).getFullPathName(), "--deb",
                                          file ("orlavi-suvel_0.3.0_amd64.deb").getFullPathName(), "--setup",
                                          file ("Suvel-0.3.0-Setup.exe").getFullPathName() };
            // Removes the named option and the value after it. For example, without "--key" drops
            // "--key" and the key path. An empty name removes nothing, even if indexOf finds a
            // match.
            if (const auto index = arguments.indexOf (without); without.isNotEmpty() && index >= 0)
                arguments.removeRange (index, 2);
            // A later option of the same name wins, so a case can replace one of these.
            arguments.addArray (more);
            return runScript (arguments);
        }

        /** The manifest in a release query's answer, as the service verifies it (void when refused). */
        static juce::var manifestIn (const juce::File& answer)
        {
            // Parses the answer file and takes its "token" field. That token is checked against
            // the suite's public key exactly as the service does.
            return verifySignedDocument (parseJsonText (answer.loadFileAsString())["token"].toString(), *publicKey);
        }

        // Owned by the suite set-up and tear-down, and null outside them.
        static inline juce::File* folder = nullptr;
        static inline juce::String* publicKey = nullptr;
    };
} // namespace

TEST_F (ReleaseScript, WritesManifestsAndSumsTheServiceAccepts)
{
    // Sequence 31, one above the published release, with the published Linux manifest as evidence
    // of what users have now.
    const auto run = release ("good", buildSequenceOfRelease + 1, { "--previous", file ("published/linux-x64.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = file ("good");

    struct Package
    {
        const char* platform;
        const char* name;
    };
    for (const auto& [platform, name] : { Package { "linux-x64", "orlavi-suvel_0.3.0_amd64.deb" },
                                          Package { "windows-x64", "Suvel-0.3.0-Setup.exe" } })
    {
        // Each platform has its own answer file named after the platform.
        const auto manifest = manifestIn (out.getChildFile (juce::String (platform) + ".json"));
        ASSERT_TRUE (manifest.isObject()) << platform << ": the service refuses the signed document";

        juce::MemoryBlock package;
        ASSERT_TRUE (file (name).loadFileAsData (package));
        EXPECT_EQ (manifest["platform"].toString(), platform);
        EXPECT_EQ ((int) manifest["sequence"], buildSequenceOfRelease + 1);
        EXPECT_EQ (manifest["version"].toString(), "0.3.0");
        // The size and the SHA-256 must match the original package bytes, and the URL is the base
        // address plus the file name.
        EXPECT_EQ ((juce::int64) manifest["size"], (juce::int64) package.getSize());
        EXPECT_EQ (manifest["sha256"].toString(), juce::SHA256 (package).toHexString());
        EXPECT_EQ (manifest["url"].toString(), downloadBase + juce::String ("/") + name);
        EXPECT_TRUE (out.getChildFile (name).hasIdenticalContentTo (file (name))) << name;

        // This build's check takes its own platform's manifest only; the other platform's is refused
        // for its platform alone, so the other build's check, which names that platform, takes it.
        const bool ownPlatform = manifest["platform"].toString() == getPlatformId();
        // Against current sequence 30, the manifest is accepted only when its platform is this
        // build's own.
        EXPECT_EQ (isValidUpdateManifest (manifest, buildSequenceOfRelease), ownPlatform) << platform;
        // A current sequence of 31 equals the manifest's own sequence, so it is not above it and
        // is refused.
        EXPECT_FALSE (isValidUpdateManifest (manifest, buildSequenceOfRelease + 1)) << platform;
        // Cloning before changing the platform keeps the verified manifest unchanged for the later
        // checks in this loop.
        auto asOwnPlatform = manifest.clone();
        asOwnPlatform.getDynamicObject()->setProperty ("platform", getPlatformId());
        EXPECT_TRUE (isValidUpdateManifest (asOwnPlatform, buildSequenceOfRelease)) << platform;
    }

    juce::StringArray sums;
    sums.addLines (out.getChildFile ("SHA256SUMS").loadFileAsString());
    // Drops the blank line a trailing newline leaves, so only the two "hash  name" lines are
    // compared, in deb-then-exe order.
    sums.removeEmptyStrings();
    juce::StringArray expected;
    for (const auto* name : { "orlavi-suvel_0.3.0_amd64.deb", "Suvel-0.3.0-Setup.exe" })
    {
        juce::FileInputStream in (file (name));
        expected.add (juce::SHA256 (in).toHexString() + "  " + name);
    }
    EXPECT_EQ (sums, expected);
}

TEST_F (ReleaseScript, RefusesReleasesTheServiceMustNotOffer)
{
    const auto published = file ("published/windows-x64.json").getFullPathName();
    file ("taken").createDirectory();

    struct Case
    {
        const char* why;
        int sequence;
        juce::StringArray arguments;
        const char* message;
        const char* without = "";
    };
    // Each case gives its reason, sequence, extra options, the text the output must contain and,
    // optionally, one option to remove.
    const Case cases[] = {
        { "same sequence as the published release", buildSequenceOfRelease, { "--previous", published }, "is not above" },
        { "lower sequence", buildSequenceOfRelease - 1, { "--previous", published }, "is not above" },
        { "no key", buildSequenceOfRelease + 1, { "--previous", published }, "no signing key", "--key" },
        { "missing key file", buildSequenceOfRelease + 1, { "--previous", published, "--key", file ("none.pem").getFullPathName() },
          "is not a readable file" },
        { "key the build does not verify with", buildSequenceOfRelease + 1,
          { "--previous", published, "--key", file ("other.pem").getFullPathName() }, "not the one the build verifies with" },
        { "no previous release named", buildSequenceOfRelease + 1, {}, "--first" },
        { "plain http address", buildSequenceOfRelease + 1, { "--first", "--url", "http://downloads.example.test/" },
          "not an https address" },
        { "address with a quotation mark", buildSequenceOfRelease + 1, { "--first", "--url", "https://a.test/\"x" },
          "not an https address" },
        { "release folder exists", buildSequenceOfRelease + 1, { "--first", "--out", file ("taken").getFullPathName() },
          "already exists" },
        { "package of another version", buildSequenceOfRelease + 1,
          { "--first", "--deb", file ("Suvel-0.3.0-Setup.exe").getFullPathName() }, "not the package of version 0.3.0" },
    };

    for (const auto& c : cases)
    {
        const auto run = release ("refused", c.sequence, c.arguments, c.without);
        EXPECT_NE (run.exitCode, 0) << c.why;
        EXPECT_TRUE (run.output.contains (c.message)) << c.why << ": " << run.output;
        // A refused run must leave no release folder and no hidden .release-* working folder
        // behind.
        EXPECT_FALSE (file ("refused").exists()) << c.why;
        EXPECT_EQ (folder->findChildFiles (juce::File::findDirectories, false, ".release-*").size(), 0) << c.why;
    }

    // A published answer whose signature does not verify is no evidence of what users have.
    const auto token = parseJsonText (file ("published/linux-x64.json").loadFileAsString())["token"].toString();
    // One Base64 character ten places into the signature is replaced. It becomes 'R' if it was 'Q'
    // and 'Q' otherwise, so the token always changes while the payload stays intact.
    const auto signatureStart = token.indexOfChar ('.') + 1;
    const auto flipped = token[signatureStart + 10] == 'Q' ? juce::String ("R") : juce::String ("Q");
    file ("forged.json").replaceWithText ("{\"token\": \"" + token.substring (0, signatureStart + 10) + flipped
                                          + token.substring (signatureStart + 11) + "\"}");
    // The forged answer is named as the previous release, so the script must verify it before
    // trusting its sequence.
    const auto run = release ("refused", buildSequenceOfRelease + 1, { "--previous", file ("forged.json").getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("was not signed with this key")) << run.output;
}

#endif
