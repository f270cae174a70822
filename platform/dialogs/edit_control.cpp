// A field without horizontal scrolling refuses any text, typed or pasted, that would no
// longer fit its width, so what the user sees is always the whole value.
#include "platform/dialogs/detail/edit_control.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include "platform/dialogs/detail/field_interface.h"

namespace platform {
namespace {

class EditField : public QLineEdit, public AccessibleControl {
   public:
    using QLineEdit::QLineEdit;

    QAccessibleInterface* makeAccessibleInterface() override {
        // The caret's rectangle reaches a few pixels to either side of the caret itself.
        constexpr int caretMargin = 5;
        return new FieldInterface(this, [this] { return cursorRect().left() + caretMargin; });
    }

    bool fits(const QString& text) const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .marginsRemoved(textMargins());
        // The line edit keeps a small margin on each side and a pixel for the cursor.
        constexpr int innerMargins = 2 * 2 + 1;
        return fontMetrics().horizontalAdvance(text) <= contents.width() - innerMargins;
    }
};

class FitsWidth : public QValidator {
   public:
    explicit FitsWidth(EditField* field) : QValidator(field), field_(field) {}
    State validate(QString& input, int&) const override {
        return field_->fits(input) ? Acceptable : Invalid;
    }

   private:
    EditField* field_;
};

}  // namespace

EditControl::EditControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item), given_(text_) {
    auto* field = new EditField(parent);
    field->setFrame((style() & WS_BORDER) != 0);
    field->setAlignment(((ownStyle() & ES_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignVCenter);
    if ((ownStyle() & ES_AUTOHSCROLL) == 0) field->setValidator(new FitsWidth(field));
    field->setText(given_.shown());
    setWidget(field);
}

void EditControl::setText(std::string_view bytes) {
    // Set by the program, the text is kept whole even when it is wider than the field.
    given_ = EditedText(bytes);
    if (auto* field = static_cast<QLineEdit*>(widget())) field->setText(given_.shown());
}

std::string EditControl::text() const {
    auto* field = static_cast<QLineEdit*>(const_cast<EditControl*>(this)->widget());
    return field != nullptr ? given_.bytes(field->text()) : std::string();
}

}  // namespace platform
