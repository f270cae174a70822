// A static text's accessible interface: its name is its text unless a name was given, and its
// text can be read (and is announced when it changes) as any label's can.
#include "platform/dialogs/detail/static_text_interface.h"

#include <QLabel>
#include <utility>

namespace platform {

// `shown` is called again at each read instead of being kept as a string, so a text whose decoding
// waited while its control was hidden is decoded when a reader asks for it.
StaticTextInterface::StaticTextInterface(QLabel* label, std::function<QString()> shown)
    : ControlInterface(label, QAccessible::StaticText), shown_(std::move(shown)) {}

void* StaticTextInterface::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to `void*`: the caller turns the pointer straight
    // back into a `QAccessibleTextInterface*`, and that base may lie at another address than
    // `this`.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return ControlInterface::interface_cast(type);
}

QString StaticTextInterface::text(QAccessible::Text kind) const {
    const QString told = ControlInterface::text(kind);
    // A given name wins; the shown text stands in only for an empty name, not for other empty
    // kinds.
    return kind == QAccessible::Name && told.isEmpty() ? shown() : told;
}

void StaticTextInterface::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int StaticTextInterface::selectionCount() const {
    return 0;
}

void StaticTextInterface::addSelection(int, int) {}

void StaticTextInterface::removeSelection(int) {}

void StaticTextInterface::setSelection(int, int, int) {}

int StaticTextInterface::cursorPosition() const {
    return 0;
}

void StaticTextInterface::setCursorPosition(int) {}

QString StaticTextInterface::text(int startOffset, int endOffset) const {
    // `endOffset` is exclusive: 2 and 5 give `mid(2, 3)`, characters 2 to 4.
    return shown().mid(startOffset, endOffset - startOffset);
}

int StaticTextInterface::characterCount() const {
    return static_cast<int>(shown().size());
}

QRect StaticTextInterface::characterRect(int) const {
    return {};
}

int StaticTextInterface::offsetAtPoint(const QPoint&) const {
    return -1;
}

void StaticTextInterface::scrollToSubstring(int, int) {}

// Reports the whole text as a single run without attributes.
QString StaticTextInterface::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// The label must already hold its new text, with `before` saved ahead of the change. The update
// event reports the whole old text as replaced from offset 0.
void TellTextChanged(QLabel& label, const QString& before) {
    if (label.text() == before) return;
    QAccessibleEvent nameChanged(&label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleTextUpdateEvent textChanged(&label, 0, before, label.text());
    QAccessible::updateAccessibility(&textChanged);
}

}  // namespace platform
