// Message boxes: a real box with an OK button, unless a test answers in place of a person.
#include <QMessageBox>
#include <utility>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/seams.h"
#include "platform/windows/text_display.h"

namespace {

using Handler = std::function<int(const std::string&, const std::string&)>;

Handler& boxHandler() {
    static Handler handler;
    return handler;
}

}  // namespace

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
    const std::string shownText = text != nullptr ? text : "";
    // The window system's own caption when the caller gives none.
    const std::string shownCaption = caption != nullptr ? caption : "Error";
    if (boxHandler()) return boxHandler()(shownText, shownCaption);
    const QMessageBox::Icon icon =
        (type & MB_ICONEXCLAMATION) != 0 ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, platform::DecodeWindowText(shownCaption),
                    platform::DecodeWindowText(shownText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return IDOK;
}

void platform::testing::SetMessageBoxHandler(Handler handler) {
    boxHandler() = std::move(handler);
}
