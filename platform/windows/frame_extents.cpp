// Asks an X11 window manager, through the extended window manager hints, what frame it will
// put around a window it has not framed yet (_NET_REQUEST_FRAME_EXTENTS, answered by setting
// _NET_FRAME_EXTENTS on the window).
#include "platform/windows/detail/frame_extents.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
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

// The atoms the question takes. Each is asked of the server once a connection, all three in
// one round trip: every request is sent before the first reply is awaited.
struct Atoms {
    xcb_atom_t extents = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
};

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* connection, std::string_view name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
}

xcb_atom_t AtomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const auto reply = Owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

const Atoms& AtomsOf(xcb_connection_t* connection) {
    static xcb_connection_t* asked = nullptr;
    static Atoms atoms;
    if (asked == connection) return atoms;
    const auto extents = AskAtom(connection, "_NET_FRAME_EXTENTS");
    const auto request = AskAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto supported = AskAtom(connection, "_NET_SUPPORTED");
    atoms = {AtomOf(connection, extents), AtomOf(connection, request),
             AtomOf(connection, supported)};
    asked = connection;
    return atoms;
}

// The root window of the screen the toolkit opens its windows on: the one the display's
// name gives, as for any X client.
xcb_window_t DefaultRoot(xcb_connection_t* connection) {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && roots.rem > 1; ++i) xcb_screen_next(&roots);
    return roots.rem > 0 ? roots.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_get_property_cookie_t AskExtents(xcb_connection_t* connection, xcb_window_t window,
                                     const Atoms& atoms) {
    return xcb_get_property(connection, 0, window, atoms.extents, XCB_ATOM_CARDINAL, 0, 4);
}

// Left, right, top and bottom, once the window manager has set them.
std::optional<QMargins> ReadExtents(xcb_connection_t* connection,
                                    xcb_get_property_cookie_t cookie) {
    const auto reply = Owned(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply == nullptr || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * 4) {
        return std::nullopt;
    }
    const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(side[0]), static_cast<int>(side[2]), static_cast<int>(side[1]),
                    static_cast<int>(side[3]));
}

// The window manager's hints list the requests it answers.
bool Supports(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t request) {
    const auto reply = Owned(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply == nullptr || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

QMargins AskWindowManager(QWidget& window, xcb_connection_t* connection) {
    const Atoms& atoms = AtomsOf(connection);
    const xcb_window_t root = DefaultRoot(connection);
    constexpr uint32_t longestList = 4096;
    const auto supportedCookie =
        xcb_get_property(connection, 0, root, atoms.supported, XCB_ATOM_ATOM, 0, longestList);
    // A window made already may have been framed before; one not made yet is made only when
    // there is a window manager to ask, so that otherwise it is made where it is placed.
    const auto made = static_cast<xcb_window_t>(window.internalWinId());
    if (made != XCB_WINDOW_NONE) {
        const auto knownCookie = AskExtents(connection, made, atoms);
        const bool supported = Supports(connection, supportedCookie, atoms.request);
        if (const auto known = ReadExtents(connection, knownCookie)) return *known;
        if (!supported) return {};
    } else if (!Supports(connection, supportedCookie, atoms.request)) {
        return {};
    }

    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atoms.request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // A window manager answers within a few milliseconds; one that does not is not waited for
    // longer than a person would notice. It is asked again soon at first, then less often.
    using namespace std::chrono_literals;
    constexpr auto patience = 300ms;
    constexpr auto longestPause = 2ms;
    auto pause = std::chrono::microseconds(100);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (const auto answer = ReadExtents(connection, AskExtents(connection, id, atoms)))
            return *answer;
        pause = std::min<std::chrono::microseconds>(pause * 2, longestPause);
    }
    return {};
}

// The last answer for a window not shown yet: centring a dialog asks for its frame twice,
// once to measure it and once to move it, and the window manager's answer stands until the
// window is shown.
struct Answer {
    QPointer<QWidget> window;
    WId id = 0;
    QMargins extents;
};

Answer& LastAnswer() {
    static Answer answer;
    return answer;
}

}  // namespace

QMargins FrameExtents(QWidget& window) {
    Answer& last = LastAnswer();
    if (window.isVisible()) {
        if (last.window == &window) last = {};
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    if (last.window == &window && last.id == window.internalWinId()) return last.extents;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return {};
    const QMargins extents = AskWindowManager(window, connection);
    last = {&window, window.internalWinId(), extents};
    return extents;
}

}  // namespace platform
