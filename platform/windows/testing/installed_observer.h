// An observer that a test library installs for the whole run: it puts itself in place when the
// program starts, before any test, and takes itself out as the program ends.
#pragma once

namespace platform::testing {

template <typename Observer, void (*Install)(Observer*)>
class InstalledObserver : public Observer {
   public:
    InstalledObserver() { Install(this); }
    ~InstalledObserver() { Install(nullptr); }
    InstalledObserver(const InstalledObserver&) = delete;
    InstalledObserver& operator=(const InstalledObserver&) = delete;
};

}  // namespace platform::testing
