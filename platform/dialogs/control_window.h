// A control of a dialog: a window under its own handle, with its id, its template style and
// the widget that shows it. Each kind of control derives from it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/dialogs/dialog_template.h"
#include "platform/windows/window_registry.h"

class QAbstractButton;

namespace platform {

class ControlWindow : public WindowObject {
   public:
    ControlWindow(HWND dialog, const DialogItemTemplate& item);

    int id() const { return id_; }
    HWND dialog() const { return dialog_; }
    DWORD style() const { return style_; }
    WORD ownStyle() const { return static_cast<WORD>(style_ & 0xFFFF); }
    bool hasStyle(DWORD flag) const { return (style_ & flag) != 0; }
    QWidget* widget() override { return widget_; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The window text as bytes.
    virtual void setText(std::string_view bytes);
    virtual std::string text() const { return text_; }
    virtual WPARAM checkState() const { return BST_UNCHECKED; }
    virtual void setCheckState(WPARAM) {}
    virtual bool isRadioButton() const { return false; }
    // LIVE_OFF, LIVE_POLITE or LIVE_ERROR: only a static text announces its texts.
    virtual void setLive(UINT) {}
    const void* kind() const final;

   protected:
    void setWidget(QWidget* widget) { widget_ = widget; }
    // Called when the text has changed, to show it.
    virtual void showText() {}
    std::string text_;

   private:
    HWND dialog_;
    int id_;
    DWORD style_;
    QPointer<QWidget> widget_;
};

ControlWindow* FindControlWindow(HWND window);

// Tells the dialog that a control was clicked: WM_COMMAND with the control's id.
void SendCommand(HWND dialog, int id, HWND control);
// Sends the control's command to its dialog whenever the button is clicked.
void CommandOnClick(QAbstractButton* button, const ControlWindow& control);

}  // namespace platform
