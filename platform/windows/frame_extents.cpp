// Asks an X11 window manager, through the extended window manager hints, what frame it will
// put around a window it has not framed yet (_NET_REQUEST_FRAME_EXTENTS, answered by setting
// _NET_FRAME_EXTENTS on the window).
#include "platform/windows/detail/frame_extents.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace platform {
namespace {

// Works out the frame margins of a window in one of two ways. A visible window is measured by
// comparing its frame and client rectangles. A hidden one on X11 has its extents property read; if
// that is not set, a request goes to the root window and the property is polled until it appears
// or the time runs out. Each failure on the way ends in zero margins. Replies from xcb are
// allocated with malloc, so this pointer type releases them with free on every return path.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
    // A null reply, as after an error, is held as null and never passed to free.
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    // The 0 asks the server to create the atom if it does not exist yet; each call waits for a
    // round trip.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window manager's hints list the requests it answers.
bool Supports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
    // Counted in 32-bit units, so up to 16384 bytes are fetched.
    constexpr uint32_t longestList = 4096;
    const auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0,
                         longestList),
        nullptr));
    // A property that is not set comes back with format 0, which counts as no support.
    if (reply == nullptr || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each atom takes 4, so 40 bytes hold 10 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request) return true;
    }
    return false;
}

// Left, right, top and bottom, once the window manager has set them.
std::optional<QMargins> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents) {
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Anything but four 32-bit values, including a property not set yet, counts as no answer.
    if (reply == nullptr || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * 4) {
        return std::nullopt;
    }
    const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's order differs from QMargins', which takes left, top, right, bottom: values 1,
    // 2, 24, 3 become left 1, top 24, right 2, bottom 3.
    return QMargins(static_cast<int>(side[0]), static_cast<int>(side[2]), static_cast<int>(side[1]),
                    static_cast<int>(side[3]));
}

QMargins AskWindowManager(QWidget& window) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return {};
    // Asking for the id creates the native window if there is none yet, so there is something to
    // name in the request.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (const auto known = ReadExtents(connection, id, extents)) return *known;

    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // The geometry is fetched only for its root window. Without announced support the function
    // returns here rather than wait out the full time.
    if (geometry == nullptr || !Supports(connection, geometry->root, request)) return {};
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // The event goes to the root with the substructure masks because a window manager selects
    // those there.
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // A window manager answers within a few milliseconds; one that does not is not waited for
    // longer than a person would notice.
    using namespace std::chrono_literals;
    constexpr auto patience = 300ms;
    constexpr auto pause = 2ms;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        // The answer is found by reading the property again, so no Qt events are handled during
        // this wait.
        if (const auto answer = ReadExtents(connection, id, extents)) return *answer;
        std::this_thread::sleep_for(pause);
    }
    return {};
}

}  // namespace

QMargins FrameExtents(QWidget& window) {
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        // QRect's right and bottom lie one pixel inside the true edge, but the offset cancels in
        // the subtraction: a frame ending at 500 and a client at 499 give 1.
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return AskWindowManager(window);
}

}  // namespace platform
