#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <sched.h>
 #include <sys/mount.h>
 #include <unistd.h>
#endif

namespace suvel::test
{

/** What became of arranging something that only this test program sees: a mount, or on Windows
    the trust in a test certificate authority. */
struct MountAttempt
{
    /** The system refused it (not root, or namespaces or mounts not allowed here, as in an
        unprivileged container): tests that need it are skipped, except in CI. */
    bool refused = false;
    /** Why it did not work; empty when it did. */
    juce::String problem;

    bool worked() const { return problem.isEmpty(); }

    static MountAttempt ok() { return {}; }
    static MountAttempt refusal (const juce::String& why) { return { true, why }; }
    static MountAttempt failure (const juce::String& why) { return { false, why }; }
};

/** CI must run every test: what would be skipped elsewhere fails there. */
inline bool mustRunEveryTest()
{
    const auto* ci = std::getenv ("CI");
    return ci != nullptr && std::strcmp (ci, "true") == 0;
}

#if ! JUCE_WINDOWS

inline bool isRefusal (int error)
{
    return error == EPERM || error == EACCES || error == ENOSYS || error == EINVAL;
}

inline MountAttempt systemCallFailed (const juce::String& what)
{
    const auto error = errno;
    const auto why = what + " failed: " + juce::String (std::strerror (error));
    return isRefusal (error) ? MountAttempt::refusal (why) : MountAttempt::failure (why);
}

/** Moves the calling thread into a mount namespace of its own (threads made before keep the old
    one), with every mount private, so nothing mounted afterwards is seen outside it, and all of it
    goes when the program ends. */
inline MountAttempt enterPrivateMountNamespace()
{
    if (geteuid() != 0)
        return MountAttempt::refusal ("needs root to make a private mount namespace");
    if (unshare (CLONE_NEWNS) != 0)
        return systemCallFailed ("unshare");
    if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return systemCallFailed ("making mounts private");
    return MountAttempt::ok();
}

/** A private namespace with a new tmpfs of the given size on the (existing) folder. */
inline MountAttempt mountTmpfs (const juce::File& folder, juce::int64 bytes)
{
    auto attempt = enterPrivateMountNamespace();

    if (attempt.worked() && mount ("suvel-test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                                   ("size=" + juce::String (bytes)).toRawUTF8()) != 0)
        attempt = systemCallFailed ("mounting a tmpfs");

    return attempt;
}

#endif

} // namespace suvel::test
