// A field's accessible interface, read from the line edit itself. The toolkit's own reports
// each character as a run of attributes of its own, of no length, and a reader that builds the
// line from the runs says it a character short ("127.0.0." for "127.0.0.1").
#include "platform/dialogs/detail/field_interface.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <utility>

namespace platform {

// The caret's x comes through a callback because QLineEdit keeps cursorRect() protected. It is in
// the field's own coordinates, and characterRect() measures from it.
FieldInterface::FieldInterface(QLineEdit* field, std::function<int()> caretX)
    : ControlInterface(field, QAccessible::EditableText), caretX_(std::move(caretX)) {}

// The cast needs no check: the constructor accepts nothing but a QLineEdit.
QLineEdit* FieldInterface::field() const {
    return static_cast<QLineEdit*>(widget());
}

// The result is a void pointer, so each cast must first pick the right base: with several bases,
// their addresses within the object can differ.
void* FieldInterface::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return ControlInterface::interface_cast(type);
}

QAccessible::State FieldInterface::state() const {
    QAccessible::State state = ControlInterface::state();
    state.readOnly = field()->isReadOnly();
    state.editable = !field()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString FieldInterface::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return field()->text();
    return ControlInterface::text(kind);
}

// A value goes to the field unless it is read-only; other kinds of text are left to the base
// class.
void FieldInterface::setText(QAccessible::Text kind, const QString& text) {
    if (kind != QAccessible::Value) {
        ControlInterface::setText(kind, text);
        return;
    }
    if (field()->isReadOnly()) return;
    field()->setText(text);
}

// Both offsets are zeroed first, so a caller gets an empty range when nothing is selected or the
// index is not 0, the single selection a line edit can have.
void FieldInterface::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText()) return;
    *startOffset = field()->selectionStart();
    *endOffset = *startOffset + field()->selectionLength();
}

int FieldInterface::selectionCount() const {
    return field()->hasSelectedText() ? 1 : 0;
}

void FieldInterface::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void FieldInterface::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) field()->deselect();
}

void FieldInterface::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // QLineEdit takes a start and a length, while the interface gives an end that is not included:
    // 2 to 5 selects three characters.
    field()->setSelection(startOffset, endOffset - startOffset);
}

int FieldInterface::cursorPosition() const {
    return field()->cursorPosition();
}

void FieldInterface::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

QString FieldInterface::text(int startOffset, int endOffset) const {
    return field()->text().mid(startOffset, endOffset - startOffset);
}

int FieldInterface::characterCount() const {
    return static_cast<int>(field()->text().size());
}

QRect FieldInterface::characterRect(int offset) const {
    const QString shown = field()->text();
    // The position after the last character is valid for the caret but has no character, so it
    // gets an empty rectangle.
    if (offset < 0 || offset >= shown.size()) return {};
    // Measured from the caret, which the field places wherever its alignment and scrolling
    // have put the text.
    const QFontMetrics metrics(field()->font());
    const int x = caretX_() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(field()->cursorPosition()));
    const int height = metrics.height();
    const QRect inField(x, (field()->height() - height) / 2,
                        metrics.horizontalAdvance(shown.mid(offset, 1)), height);
    return inField.translated(field()->mapToGlobal(QPoint(0, 0)));
}

// Takes screen coordinates; a point outside the field gives -1.
int FieldInterface::offsetAtPoint(const QPoint& point) const {
    const QPoint inField = field()->mapFromGlobal(point);
    if (!field()->rect().contains(inField)) return -1;
    return field()->cursorPositionAt(inField);
}

void FieldInterface::scrollToSubstring(int startIndex, int endIndex) {
    // The field scrolls to keep its caret in view, so the end is visited first and the start last:
    // when both do not fit, the start is the one shown. The caret stays there.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString FieldInterface::attributes(int, int* startOffset, int* endOffset) const {
    // The field has one font and one colour: its whole text is one run.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// A reader's edits replace the field's text as the program's do, whole.
void FieldInterface::deleteText(int startOffset, int endOffset) {
    if (field()->isReadOnly()) return;
    field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
    // setText() leaves the caret at the end of the text, so it is put back where the deleted part
    // began.
    field()->setCursorPosition(startOffset);
}

void FieldInterface::insertText(int offset, const QString& text) {
    if (field()->isReadOnly()) return;
    field()->setText(field()->text().insert(offset, text));
    // The caret lands just after the inserted text, as it would after typing.
    field()->setCursorPosition(offset + static_cast<int>(text.size()));
}

void FieldInterface::replaceText(int startOffset, int endOffset, const QString& text) {
    if (field()->isReadOnly()) return;
    field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
}

}  // namespace platform
