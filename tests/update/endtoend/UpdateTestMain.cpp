// The end-to-end update tests talk HTTPS to a server of their own on 127.0.0.1. Its certificate comes
// from a certificate authority that this test run creates and trusts only inside its own private
// mount namespace: the authority's certificate is bind-mounted over the system's bundle there, so
// nothing outside this process ever sees or trusts it.

#include "PrivateMounts.h"
#include "TestFolders.h"
#include "UpdateTestEnvironment.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS

#include <csignal>

namespace suvel::test
{

namespace
{
    bool runOpenSsl (const juce::StringArray& arguments, const juce::File& folder)
    {
        juce::StringArray command { "openssl" };
        command.addArray (arguments);
        juce::ChildProcess process;
        const auto previous = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
        const bool started = process.start (command, juce::ChildProcess::wantStdErr);
        previous.setAsCurrentWorkingDirectory();

        if (! started)
            return false;

        const auto output = process.readAllProcessOutput();
        return process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
    }

    /** A certificate authority and a server certificate for 127.0.0.1 signed by it. */
    bool makeAuthorityAndServer (const juce::File& folder, const juce::String& name)
    {
        const auto ca = name + "-ca", server = name + "-server";
        return runOpenSsl ({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                             "/CN=Suvel test authority " + name, "-keyout", ca + ".key", "-out", ca + ".pem",
                             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign" },
                           folder)
            && runOpenSsl ({ "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                             server + ".key", "-out", server + ".csr" },
                           folder)
            && folder.getChildFile (server + ".ext").replaceWithText ("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
            && runOpenSsl ({ "x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                             "-CAcreateserial", "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem" },
                           folder);
    }

    MountAttempt trustOnlyInsideThisProcess (const juce::File& authority)
    {
        const char* bundle = "/etc/ssl/certs/ca-certificates.crt";

        if (auto attempt = enterPrivateMountNamespace(); ! attempt.worked())
            return attempt;
        if (! juce::File (bundle).existsAsFile())
            return MountAttempt::failure (juce::String ("no system certificate bundle at ") + bundle);
        if (mount (authority.getFullPathName().toRawUTF8(), bundle, nullptr, MS_BIND, nullptr) != 0)
            return systemCallFailed ("bind mount");
        return MountAttempt::ok();
    }
} // namespace

} // namespace suvel::test

int main (int argc, char** argv)
{
    using namespace suvel::test;
    std::signal (SIGPIPE, SIG_IGN);

    // Before any thread exists: a private mount namespace can only be made by a single-threaded process.
    auto& environment = UpdateTestEnvironment::get();
    environment.folder = usePrivateHome ("suvel-update-test-");

    if (! makeAuthorityAndServer (environment.folder, "trusted") || ! makeAuthorityAndServer (environment.folder, "rogue"))
        environment.trust = MountAttempt::failure ("could not make test certificates with openssl");
    else
        environment.trust = trustOnlyInsideThisProcess (environment.folder.getChildFile ("trusted-ca.pem"));

    return runTestsThenDelete (environment.folder, argc, argv);
}

#endif
