#include "TestFolders.h"

#include <X11/Xlib.h>

// A virtual display runs no window manager, so nothing has yet made the window-manager atoms that
// the framework looks up (and does not make) when it first connects: make them, and stay connected
// while the tests run, since the display forgets its atoms when its last client leaves.
int main (int argc, char** argv)
{
    auto* display = XOpenDisplay (nullptr);
    if (display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

    const auto result = suvel::test::runTestsInPrivateHome (argc, argv, "suvel-window-test-home-");

    if (display != nullptr)
        XCloseDisplay (display);
    return result;
}
