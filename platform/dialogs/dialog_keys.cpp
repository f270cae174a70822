// A dialog's keys from its template's key table: each presses its control as a click does,
// from wherever the focus is in the dialog, and does nothing while the control cannot be
// clicked (disabled, or hidden).
#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/dialog_window.h"

namespace platform {
namespace {

QKeyCombination KeyOf(const KeyResource& key) {
    const Qt::KeyboardModifiers modifiers =
        (key.modifiers & FALT) != 0 ? Qt::AltModifier : Qt::NoModifier;
    if (key.key >= VK_F1 && key.key < VK_F1 + 12)
        return QKeyCombination(modifiers, static_cast<Qt::Key>(Qt::Key_F1 + (key.key - VK_F1)));
    return QKeyCombination(modifiers, static_cast<Qt::Key>(key.key));
}

}  // namespace

void DialogWindow::wireKeys(const DialogTemplate& dialogTemplate) {
    std::size_t count = 0;
    const KeyResource* keys = FindKeyResources(dialogTemplate, &count);
    const HWND dialog = handle();
    for (std::size_t i = 0; i < count; ++i) {
        const QKeySequence sequence(KeyOf(keys[i]));
        auto* shortcut = new QShortcut(sequence, widget());
        shortcut->setContext(Qt::WindowShortcut);
        const int id = keys[i].id;
        if (ControlWindow* pressed = control(id);
            pressed != nullptr && pressed->widget() != nullptr)
            AddKeyPressing(*pressed->widget(), sequence.toString(QKeySequence::NativeText));
        QObject::connect(shortcut, &QShortcut::activated, [dialog, id] {
            DialogWindow* owner = FindDialogWindow(dialog);
            ControlWindow* control = owner != nullptr ? owner->control(id) : nullptr;
            auto* button =
                control != nullptr ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
            if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
        });
    }
}

}  // namespace platform
