// A table of objects under small 16-bit handles, as the window system hands them out for
// windows, device contexts and icons. 0 is never a handle, and a handle is not given again
// while its object lives; handles are reused only once the 16-bit range has wrapped.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace platform {

template <typename Object>
class HandleTable {
   public:
    using Handle = std::uint16_t;

    Handle add(Object object) {
        while (next_ == 0 || objects_.count(next_) != 0) ++next_;
        const Handle handle = next_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    bool remove(Handle handle) { return objects_.erase(handle) != 0; }
    std::size_t size() const { return objects_.size(); }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (const auto& [handle, object] : objects_) visit(handle, object);
    }

    Object* find(Handle handle) {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : &found->second;
    }

   private:
    std::unordered_map<Handle, Object> objects_;
    Handle next_ = 1;
};

}  // namespace platform
