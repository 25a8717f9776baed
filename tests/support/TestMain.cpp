#include "TestFolders.h"

// Every test run gets its own home and configuration folders, so nothing can reach the user's
// real library, preferences or settings.
int main (int argc, char** argv)
{
    return suvel::test::runTestsInPrivateHome (argc, argv, "suvel-test-home-");
}
