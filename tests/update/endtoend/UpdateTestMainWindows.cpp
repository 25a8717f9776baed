// The end-to-end update tests on Windows talk HTTPS to a server of their own on 127.0.0.1, whose
// certificates the build made (make_test_certificates.sh). The server's authority must be trusted by
// Windows' own certificate store, and adding one to a user's store needs the user's consent on Windows:
// so the tests trust it only under Wine, in the throwaway prefix of tools/run-windows-tests.sh.

#include "Wine.h"
#include "TestFolders.h"
#include "UpdateTestEnvironment.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <wincrypt.h>

// Only the Windows build says where its certificates are.
#include "BuildPaths.h"

namespace suvel::test
{

namespace
{
    MountAttempt trustInThisWinePrefix (const juce::File& authorityDer)
    {
        if (! runningUnderWine())
            return MountAttempt::refusal ("adding the test authority to Windows' trust store needs the user's consent; "
                                          "these tests run under Wine (tools/run-windows-tests.sh)");

        juce::MemoryBlock certificate;
        if (! authorityDer.loadFileAsData (certificate))
            return MountAttempt::failure ("no test authority at " + authorityDer.getFullPathName());

        const auto store = CertOpenSystemStoreW (0, L"ROOT");
        if (store == nullptr)
            return MountAttempt::failure ("cannot open the trust store");

        const bool added = CertAddEncodedCertificateToStore (store, X509_ASN_ENCODING, static_cast<const BYTE*> (certificate.getData()),
                                                             (DWORD) certificate.getSize(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        CertCloseStore (store, 0);
        return added ? MountAttempt::ok() : MountAttempt::failure ("cannot add the test authority to the trust store");
    }
} // namespace

} // namespace suvel::test

int main (int argc, char** argv)
{
    using namespace suvel::test;

    auto& environment = UpdateTestEnvironment::get();
    environment.folder = juce::File (suvel::buildPaths::testCertificates);
    environment.trust = trustInThisWinePrefix (environment.file ("trusted-ca.der"));
    return runTestsInPrivateHome (argc, argv, "suvel-update-test-");
}

#endif
