// The table of window handles. Handles are not reused while the program runs, until the
// 16-bit range wraps; 0 is never a handle.
#include "platform/window_registry.h"

#include <unordered_map>

namespace platform {
namespace {

struct Registry {
    std::unordered_map<HWND, WindowObject*> windows;
    HWND next = 1;

    HWND add(WindowObject* window)
    {
        while (next == 0 || windows.count(next) != 0) ++next;
        const HWND handle = next++;
        windows.emplace(handle, window);
        return handle;
    }
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

WindowObject::WindowObject() : handle_(registry().add(this)) {}

WindowObject::~WindowObject() { registry().windows.erase(handle_); }

WindowObject* FindWindowObject(HWND window)
{
    const auto& windows = registry().windows;
    const auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second;
}

}  // namespace platform
