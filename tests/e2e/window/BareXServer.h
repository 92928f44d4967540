#pragma once

#include <juce_core/juce_core.h>

namespace SunderixTest
{
/** A desktop's window manager interns the window-manager atoms when it starts. On a bare X
    server (the private Xvfb the tests run on) they do not exist, and JUCE 7 then hands a null
    atom to XChangeProperty when it creates a top-level window, which the server rejects and
    Xlib turns into an exit. Interning them before JUCE opens its connection (which is when it
    looks them up) gives the windows the server a desktop has; the server runs with -noreset, so
    the atoms outlive the short-lived xprop client.
*/
inline void internWindowManagerAtoms()
{
    const juce::StringArray atoms{"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL"};

    for (const auto& atom : atoms)
    {
        juce::ChildProcess xprop;

        if (xprop.start (juce::StringArray{"xprop", "-root", "-f", "SUNDERIX_TEST_ATOM", "32a", "-set", "SUNDERIX_TEST_ATOM", atom}))
            xprop.waitForProcessToFinish (10000);
    }
}

} // namespace SunderixTest
