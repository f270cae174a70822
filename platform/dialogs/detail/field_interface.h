// What a screen reader reads of a one-line field: its label, its whole text, the selection and
// the caret that are really there, and its text in one run of attributes, never in runs of no
// characters.
#pragma once

#include <functional>

#include "platform/dialogs/accessible_control.h"

class QLineEdit;

namespace platform {

class FieldInterface : public ControlInterface,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
   public:
    // caretX answers where the caret stands now, in the field's own pixels.
    FieldInterface(QLineEdit* field, std::function<int()> caretX);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;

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

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

   private:
    QLineEdit* field() const;
    std::function<int()> caretX_;
};

}  // namespace platform
