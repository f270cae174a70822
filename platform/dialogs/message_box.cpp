// Message boxes: a real box with an OK button, unless a test answers in place of a person,
// or no one is there to answer.
#include <QMessageBox>
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/message_boxes.h"
#include "platform/dialogs/seams.h"
#include "platform/windows/text_display.h"

namespace {

using Handler = std::function<int(const std::string&, const std::string&)>;

Handler& boxHandler() {
    static Handler handler;
    return handler;
}

bool unattended = false;
std::vector<QPointer<QMessageBox>> openBoxes;  // innermost last

}  // namespace

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
    if (unattended) return IDOK;
    const std::string shownText = text != nullptr ? text : "";
    // The window system's own caption when the caller gives none.
    const std::string shownCaption = caption != nullptr ? caption : "Error";
    if (boxHandler()) return boxHandler()(shownText, shownCaption);
    const QMessageBox::Icon icon =
        (type & MB_ICONEXCLAMATION) != 0 ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, platform::DecodeWindowText(shownCaption),
                    platform::DecodeWindowText(shownText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    openBoxes.emplace_back(&box);
    box.exec();
    openBoxes.pop_back();
    return IDOK;
}

void platform::AnswerBoxesUnattended() {
    unattended = true;
    for (const QPointer<QMessageBox>& box : openBoxes)
        if (box) box->close();
}

void platform::testing::SetMessageBoxHandler(Handler handler) {
    boxHandler() = std::move(handler);
}
