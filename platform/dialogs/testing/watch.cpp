// What the dialog manager is seen to do, kept here from the start of the program by the
// observer this file installs.
#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>
#include <map>

#include "platform/dialogs/control_window.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/installed_observer.h"

namespace platform::testing {
namespace {

struct Watch final : InstalledObserver<DialogObserver, SetDialogObserver> {
    void TextColourChosen(HWND control, COLORREF colour) override { textColours[control] = colour; }
    void IconDrawn(int x, int y) override { lastIcon = {true, x, y}; }
    void HelpCalled(UINT command) override {
        ++helpCalls;
        lastHelpCommand = command;
    }

    std::map<HWND, COLORREF> textColours;
    struct {
        bool drawn = false;
        int x = 0;
        int y = 0;
    } lastIcon;
    int helpCalls = 0;
    UINT lastHelpCommand = 0;
};

Watch watch;

}  // namespace

bool LastIconDrawn(int* x, int* y) {
    *x = watch.lastIcon.x;
    *y = watch.lastIcon.y;
    return watch.lastIcon.drawn;
}

COLORREF LastTextColour(HWND control) {
    constexpr COLORREF neverDrawn = 0xFFFFFFFF;
    // Handles come again only once their 16-bit range has wrapped, so a colour kept under a
    // handle of a live control is that control's.
    const auto found = watch.textColours.find(control);
    if (found == watch.textColours.end() || FindControlWindow(control) == nullptr)
        return neverDrawn;
    return found->second;
}

int HelpCallCount() {
    return watch.helpCalls;
}

UINT LastHelpCommand() {
    return watch.lastHelpCommand;
}

namespace {

QWidget* HelpWindowShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("wendle-help") && window->isVisible())
            return window;
    }
    return nullptr;
}

}  // namespace

bool HelpWindowOpen() {
    return HelpWindowShown() != nullptr;
}

bool HelpWindowRect(RECT* inside, RECT* frame) {
    const QWidget* window = HelpWindowShown();
    if (window == nullptr) return false;
    const auto rectOf = [](const QRect& place) {
        return RECT{place.left(), place.top(), place.right() + 1, place.bottom() + 1};
    };
    *inside = rectOf(window->geometry());
    *frame = rectOf(window->frameGeometry());
    return true;
}

bool SaveHelpWindowImage(const std::string& pngPath) {
    QWidget* window = HelpWindowShown();
    return window != nullptr &&
           window->grab().toImage().save(QString::fromStdString(pngPath), "PNG");
}

}  // namespace platform::testing
