#pragma once
// The embedder's half of the XEmbed protocol for plug-in editors. A plug-in
// puts its editor window into our native host window itself; Qt 6 has no
// XEmbed container, so the host tells each child window that it is embedded
// (XEMBED_EMBEDDED_NOTIFY, protocol version 0) and passes the activation and
// focus of its top-level window on (WINDOW_ACTIVATE and FOCUS_IN, or
// FOCUS_OUT and WINDOW_DEACTIVATE). The messages go straight to the X server
// through Qt's xcb connection; on another platform nothing is sent.

#include <cstdint>
#include <vector>

#include <QWidget>

class CXEmbedder {
public:
    // The XEmbed message codes (the protocol's numbering).
    enum Message : std::uint32_t {
        kEmbeddedNotify = 0,
        kWindowActivate = 1,
        kWindowDeactivate = 2,
        kFocusIn = 4,
        kFocusOut = 5,
    };
    static constexpr std::uint32_t kFocusCurrent = 0;

    // True on the xcb platform, where the messages can be sent.
    static bool Available();
    // The child windows of inHost, as the X server lists them.
    static std::vector<WId> Children(WId inHost);
    // The size of the first child of inHost; false when it has none.
    static bool FirstChildSize(WId inHost, int& outWidth, int& outHeight);
    // Tells every child of inHost it is embedded in inHost, then sends the
    // activation of inActive; answers the number of children told.
    static int NotifyEmbedded(WId inHost, bool inActive);
    // Sends the activation and focus of inActive to every child of inHost;
    // answers the number of children told.
    static int SendActivation(WId inHost, bool inActive);
};
