// A dialog built from a template: its window, its controls in template order and its
// procedure, which sees every message first.
#pragma once

#include <QColor>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dialogs/control_window.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/window_registry.h"

class QEventLoop;
class QPainter;

namespace platform {

class DialogWidget;

class DialogWindow : public WindowObject {
   public:
    DialogWindow(const DialogTemplate& dialogTemplate, DLGPROC procedure);
    ~DialogWindow() override;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    QWidget* widget() override;
    const void* kind() const final;

    // Sends WM_INITDIALOG and shows the window.
    void start();
    // Runs a loop of its own until EndDialog; answers its result.
    int runModal();
    void end(int result);
    bool ended(int* result) const;

    ControlWindow* control(int id) const;
    ControlWindow* controlShownBy(const QWidget* shown) const;
    // Checks a radio button and unchecks the others of its group.
    void checkInGroup(HWND radio);
    // The next control of the group after (or before) the given one that can take the
    // focus, going round within the group; null if there is none.
    ControlWindow* nextInGroup(HWND from, bool forward) const;
    // What the arrow keys do on a radio button: the focus goes to the next control of the
    // group that can take it, and a radio button there is clicked.
    void moveInGroup(HWND from, bool forward);
    // Where Tab (or Shift+Tab) goes from the given control: the next tab stop, a group of
    // radio buttons counting as one stop, entered at its checked button.
    ControlWindow* nextTabStop(HWND from, bool forward) const;
    // The painter of the paint under way on the dialog, or null.
    QPainter* activePainter() const;
    QColor background() const { return background_; }

   private:
    void createControls(const DialogTemplate& dialogTemplate);
    // Pairs texts with what they name, as a person reading the dialog would (dialog_labels.cpp).
    void labelControls();
    void wireRadioGroups();
    // The template's keys, each pressing its control (dialog_keys.cpp).
    void wireKeys(const DialogTemplate& dialogTemplate);
    std::size_t indexOf(HWND control) const;
    // The controls of the group that holds the control at index: [first, last).
    std::pair<std::size_t, std::size_t> groupAround(std::size_t index) const;
    bool canTakeFocus(std::size_t index) const;

    DLGPROC procedure_;
    QColor background_;
    DialogWidget* widget_;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    // Each id's first control in template order, which is the one an id names.
    std::unordered_map<int, ControlWindow*> controlsById_;
    std::vector<QRect> itemRects_;  // in dialog units, beside each control
    bool ended_ = false;
    int result_ = 0;
    QEventLoop* loop_ = nullptr;
};

DialogWindow* FindDialogWindow(HWND window);

}  // namespace platform
