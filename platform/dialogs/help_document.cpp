// The help page's accessible interface, read from the browser's document. The toolkit's own
// tells a read-only browser as a label, which readers neither read with a caret nor enter.
// Offsets are the document's cursor positions: a paragraph's end counts one, as the line
// break it reads as.
#include "platform/dialogs/detail/help_document.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>

#include "platform/dialogs/detail/announcer.h"

namespace platform {
namespace {

class DocumentInterface : public ControlInterface, public QAccessibleTextInterface {
   public:
    explicit DocumentInterface(QTextBrowser* browser)
        : ControlInterface(browser, QAccessible::Document) {}
    // The name and description as every control gives them, beside the text's own ranges.
    using ControlInterface::text;

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return ControlInterface::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = ControlInterface::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = browser()->textCursor();
        *startOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *endOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }

    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) return;
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }

    int cursorPosition() const override { return browser()->textCursor().position(); }

    void setCursorPosition(int position) override {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(position));
        browser()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override {
        return browser()->document()->toPlainText().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return browser()->document()->characterCount() - 1; }

    // Lines are the lines shown, so that the caret reads a paragraph line by line; a
    // paragraph's last line ends with its break.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        lineAround(offset, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset,
                                                              endOffset);
        }
        lineAround(offset, startOffset, endOffset);
        if (*startOffset == 0) {
            *endOffset = 0;
            return {};
        }
        lineAround(*startOffset - 1, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset,
                                                             endOffset);
        }
        lineAround(offset, startOffset, endOffset);
        if (*endOffset >= characterCount()) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        lineAround(*endOffset, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) return {};
        QTextCursor cursor(browser()->document());
        cursor.setPosition(offset);
        const QRect caret = browser()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        const int width = QFontMetrics(cursor.charFormat().font()).horizontalAdvance(character);
        const QRect inViewport(caret.left(), caret.top(), std::max(width, 1), caret.height());
        return inViewport.translated(browser()->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inViewport = browser()->viewport()->mapFromGlobal(point);
        if (!browser()->viewport()->rect().contains(inViewport)) return -1;
        return browser()->cursorForPosition(inViewport).position();
    }

    void scrollToSubstring(int startIndex, int endIndex) override {
        setSelection(0, startIndex, endIndex);
        browser()->ensureCursorVisible();
    }

    // The run of characters in one format around the offset, never empty: a paragraph's end
    // is a run of its own.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        if (offset < 0 || offset >= characterCount()) return {};
        *endOffset = offset + 1;
        const QTextBlock block = browser()->document()->findBlock(offset);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (offset < fragment.position() || offset >= fragment.position() + fragment.length())
                continue;
            *startOffset = fragment.position();
            *endOffset = fragment.position() + fragment.length();
            return AttributesOf(fragment.charFormat());
        }
        return {};
    }

   private:
    QTextBrowser* browser() const { return static_cast<QTextBrowser*>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // The shown line that holds the offset; a paragraph not laid out yet is one line.
    void lineAround(int offset, int* startOffset, int* endOffset) const {
        const QTextBlock block = browser()->document()->findBlock(clamped(offset));
        *startOffset = block.position();
        *endOffset = std::min(block.position() + block.length(), characterCount());
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout != nullptr
                                   ? layout->lineForTextPosition(clamped(offset) - block.position())
                                   : QTextLine();
        if (!line.isValid()) return;
        *startOffset = block.position() + line.textStart();
        if (line.lineNumber() + 1 < layout->lineCount())
            *endOffset = *startOffset + line.textLength();
    }

    // As readers name them: weight, underline and size, where they stand out.
    static QString AttributesOf(const QTextCharFormat& format) {
        QString told;
        if (format.fontWeight() > QFont::Normal)
            told += QStringLiteral("weight:%1;").arg(format.fontWeight());
        if (format.fontUnderline() || format.isAnchor())
            told += QStringLiteral("underline:single;");
        if (format.fontPointSize() > 0)
            told += QStringLiteral("size:%1pt;").arg(format.fontPointSize());
        return told;
    }
};

// Where the anchor of that name stands in the document, or -1.
int AnchorPosition(const QTextDocument& document, const QString& name) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
        }
    }
    return -1;
}

// The target of the link the character at the offset belongs to, or nothing.
QString LinkAt(QTextDocument& document, int offset) {
    QTextCursor cursor(&document);
    cursor.setPosition(offset + 1);
    const QTextCharFormat format = cursor.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

}  // namespace

HelpDocument::HelpDocument(QWidget* parent) : QTextBrowser(parent) {
    setOpenExternalLinks(false);
    // A caret to read by, besides the links the keyboard reaches.
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
}

QAccessibleInterface* HelpDocument::makeAccessibleInterface() {
    return new DocumentInterface(this);
}

// Tab and Shift+Tab go from link to link, selecting each one's words, which readers do not say
// of a page they read: the link is announced.
bool HelpDocument::focusNextPrevChild(bool next) {
    if (!QTextBrowser::focusNextPrevChild(next)) return false;
    const QTextCursor selected = textCursor();
    if (!hasFocus() || !selected.hasSelection()) return true;
    const QString link = LinkAt(*document(), selected.selectionStart());
    if (!link.isEmpty() && LinkAt(*document(), selected.selectionEnd() - 1) == link)
        Announce(*this, selected.selectedText() + QStringLiteral(", link"), Politeness::polite);
    return true;
}

void HelpDocument::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    QTextBrowser::doSetSource(name, type);
    if (!name.hasFragment()) return;
    const int position = AnchorPosition(*document(), name.fragment());
    if (position < 0) return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    setTextCursor(cursor);
    // The place the link names at the top, as the browser scrolled it, and its first line
    // said, as the caret arriving there would have it.
    scrollToAnchor(name.fragment());
    const QTextBlock block = document()->findBlock(position);
    Announce(*this, block.text().trimmed(), Politeness::polite);
}

}  // namespace platform
