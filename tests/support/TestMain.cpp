#include "TestFolders.h"

#include "engine/dsp/VectorPath.h"

#include <cstdlib>
#include <cstring>

// Every test run gets its own home and configuration folders, so nothing can reach the user's
// real library, preferences or settings.
int main (int argc, char** argv)
{
    // The DSP tests run a second time with every vector path on the baseline unit (tests/CMakeLists.txt).
    if (const char* baseline = std::getenv ("SUVEL_TEST_BASELINE_VECTORS"); baseline != nullptr && std::strcmp (baseline, "1") == 0)
        suvel::allowWideVectors (false);

    return suvel::test::runTestsInPrivateHome (argc, argv, "suvel-test-home-");
}
