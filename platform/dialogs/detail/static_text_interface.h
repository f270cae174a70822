// What a screen reader reads of a static text: a label whose name and text are what it shows,
// and which tells every change of it.
#pragma once

#include <functional>

#include "platform/dialogs/accessible_control.h"

class QLabel;

namespace platform {

class StaticTextInterface : public ControlInterface, public QAccessibleTextInterface {
   public:
    // shown answers the text the label shows, brought up to date.
    StaticTextInterface(QLabel* label, std::function<QString()> shown);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    // Read only: no selection, no cursor, nothing placed by character.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

   private:
    QString shown() const { return shown_(); }
    std::function<QString()> shown_;
};

// Tells a screen reader that the label now shows something other than `before`: by its name
// and by its text, since readers differ in which of the two makes them speak.
void TellTextChanged(QLabel& label, const QString& before);

}  // namespace platform
