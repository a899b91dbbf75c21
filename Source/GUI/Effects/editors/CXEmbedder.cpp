/*
 * Speaks the embedder's side of the XEMBED protocol to plug-in windows placed inside a host
 * window. Each call asks the X server anew for the host's children, so no window list is kept that
 * could go stale. Messages are queued for all children and flushed together. Without XCB in the
 * build, or when Qt does not run on X11, the calls do nothing and answer false, 0 or an empty
 * list.
 */
#include "CXEmbedder.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if __has_include(<xcb/xcb.h>) && defined(VELMORA_HAVE_XCB)
#include <xcb/xcb.h>
// Needs both the XCB header and the build's own define; otherwise the stub branches below are
// compiled.
#define VELMORA_XEMBED 1
#endif

namespace {

#ifdef VELMORA_XEMBED

xcb_connection_t* Connection()
{
    // On another platform, such as Wayland, there is no X connection to use, and callers take null
    // as "not available".
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t XEmbedAtom(xcb_connection_t* inConnection)
{
    // The length passed is sizeof minus 1, which is 7, since X names carry no terminating zero.
    // The 0 before it lets the server create the atom if it does not exist yet.
    static const char kName[] = "_XEMBED";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        inConnection, xcb_intern_atom(inConnection, 0, sizeof kName - 1, kName), nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* inConnection, xcb_window_t inHost)
{
    std::vector<xcb_window_t> children;
    // The plug-in draws through its own connection: ours must see its windows.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(inConnection, xcb_query_tree(inConnection, inHost), nullptr);
    if (tree == nullptr)
        return children;
    const xcb_window_t* listed = xcb_query_tree_children(tree);
    // The list points into the reply, so it is copied before the reply is freed.
    children.assign(listed, listed + xcb_query_tree_children_length(tree));
    std::free(tree);
    return children;
}

void Send(xcb_connection_t* inConnection, xcb_atom_t inAtom, xcb_window_t inWindow, std::uint32_t inMessage,
          std::uint32_t inDetail, std::uint32_t inData1, std::uint32_t inData2)
{
    xcb_client_message_event_t event;
    // Clearing the event keeps stray stack bytes out of the fields not set below.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = inWindow;
    event.type = inAtom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = inMessage;
    event.data.data32[2] = inDetail;
    event.data.data32[3] = inData1;
    event.data.data32[4] = inData2;
    // With an empty event mask X delivers the event to the client that created the window, here
    // the plug-in. The call only queues it; TellChildren flushes.
    xcb_send_event(inConnection, 0, inWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
}

void SendActivationTo(xcb_connection_t* inConnection, xcb_atom_t inAtom, xcb_window_t inWindow, bool inActive)
{
    // The window is activated before it gets the focus, and loses the focus before it is
    // deactivated.
    if (inActive) {
        Send(inConnection, inAtom, inWindow, CXEmbedder::kWindowActivate, 0, 0, 0);
        Send(inConnection, inAtom, inWindow, CXEmbedder::kFocusIn, CXEmbedder::kFocusCurrent, 0, 0);
    } else {
        Send(inConnection, inAtom, inWindow, CXEmbedder::kFocusOut, 0, 0, 0);
        Send(inConnection, inAtom, inWindow, CXEmbedder::kWindowDeactivate, 0, 0, 0);
    }
}

// Tells every child of inHost it is embedded (with inNotify) and the
// activation of inActive; the number told.
int TellChildren(WId inHost, bool inNotify, bool inActive)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || inHost == 0)
        return 0;
    const xcb_atom_t atom = XEmbedAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return 0;
    const auto host = static_cast<xcb_window_t>(inHost);
    const std::vector<xcb_window_t> children = ChildrenOf(connection, host);
    // A child hears that it is embedded, and in which host, before it hears about activation.
    for (const xcb_window_t child : children) {
        if (inNotify)
            Send(connection, atom, child, CXEmbedder::kEmbeddedNotify, 0, host, 0);
        SendActivationTo(connection, atom, child, inActive);
    }
    xcb_flush(connection);
    // Counts the children addressed; no reply is awaited from them.
    return static_cast<int>(children.size());
}

#else

int TellChildren(WId, bool, bool)
{
    return 0;
}

#endif

} // namespace

bool CXEmbedder::Available()
{
#ifdef VELMORA_XEMBED
    return Connection() != nullptr;
#else
    return false;
#endif
}

std::vector<WId> CXEmbedder::Children(WId inHost)
{
    std::vector<WId> children;
#ifdef VELMORA_XEMBED
    // A host of 0 or a missing connection leaves the list empty.
    if (xcb_connection_t* connection = Connection(); connection != nullptr && inHost != 0)
        for (const xcb_window_t child : ChildrenOf(connection, static_cast<xcb_window_t>(inHost)))
            children.push_back(child);
#else
    (void)inHost;
#endif
    return children;
}

bool CXEmbedder::FirstChildSize(WId inHost, int& outWidth, int& outHeight)
{
#ifdef VELMORA_XEMBED
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || inHost == 0)
        return false;
    const std::vector<xcb_window_t> children = ChildrenOf(connection, static_cast<xcb_window_t>(inHost));
    if (children.empty())
        return false;
    // Only the first child listed is measured. The outputs stay unchanged if no geometry arrives,
    // and the server's reply must be freed here.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children.front()), nullptr);
    if (geometry == nullptr)
        return false;
    outWidth = geometry->width;
    outHeight = geometry->height;
    std::free(geometry);
    return outWidth > 0 && outHeight > 0;
#else
    (void)inHost;
    (void)outWidth;
    (void)outHeight;
    return false;
#endif
}

int CXEmbedder::NotifyEmbedded(WId inHost, bool inActive)
{
    return TellChildren(inHost, true, inActive);
}

// Sends no embedding notice, so it suits later changes of activation, after NotifyEmbedded has
// introduced the host.
int CXEmbedder::SendActivation(WId inHost, bool inActive)
{
    return TellChildren(inHost, false, inActive);
}
