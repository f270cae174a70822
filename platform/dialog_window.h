// A dialog built from a template: its window, its controls in template order and its
// procedure, which sees every message first.
#pragma once

#include <QColor>
#include <memory>
#include <vector>

#include "platform/control_window.h"
#include "platform/dialog_template.h"
#include "platform/window_registry.h"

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

    // Sends WM_INITDIALOG and shows the window.
    void start();
    // Runs a loop of its own until EndDialog; answers its result.
    int runModal();
    void end(int result);
    bool ended(int* result) const;

    ControlWindow* control(int id) const;
    // Checks a radio button and unchecks the others of its group.
    void checkInGroup(HWND radio);
    // The painter of the paint under way on the dialog, or null.
    QPainter* activePainter() const;
    QColor background() const { return background_; }

   private:
    void createControls(const DialogTemplate& dialogTemplate);
    void labelEditFields();

    DLGPROC procedure_;
    QColor background_;
    DialogWidget* widget_;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    std::vector<QRect> itemRects_;  // in dialog units, beside each control
    bool ended_ = false;
    int result_ = 0;
    QEventLoop* loop_ = nullptr;
};

DialogWindow* FindDialogWindow(HWND window);

}  // namespace platform
