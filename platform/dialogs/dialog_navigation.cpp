// Keyboard navigation of a dialog: groups run from one WS_GROUP control to the next; the
// arrows move within a group, Tab from one tab stop to the next with a group of radio buttons
// as one stop, entered at its checked button.
#include <QAbstractButton>
#include <QWidget>

#include "platform/dialogs/dialog_window.h"

namespace platform {

std::size_t DialogWindow::indexOf(HWND control) const {
    std::size_t index = 0;
    while (index < controls_.size() && controls_[index]->handle() != control) ++index;
    return index;
}

std::pair<std::size_t, std::size_t> DialogWindow::groupAround(std::size_t index) const {
    std::size_t first = index;
    while (first > 0 && !controls_[first]->hasStyle(WS_GROUP)) --first;
    std::size_t last = index + 1;
    while (last < controls_.size() && !controls_[last]->hasStyle(WS_GROUP)) ++last;
    return {first, last};
}

bool DialogWindow::canTakeFocus(std::size_t index) const {
    const QWidget* shown = controls_[index]->widget();
    return shown != nullptr && !shown->isHidden() && shown->isEnabled() &&
           shown->focusPolicy() != Qt::NoFocus;
}

void DialogWindow::checkInGroup(HWND radio) {
    const std::size_t index = indexOf(radio);
    if (index == controls_.size()) return;
    const auto [first, last] = groupAround(index);
    for (std::size_t i = first; i < last; ++i) {
        if (controls_[i]->isRadioButton()) {
            controls_[i]->setCheckState(i == index ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

ControlWindow* DialogWindow::nextInGroup(HWND from, bool forward) const {
    const std::size_t index = indexOf(from);
    if (index == controls_.size()) return nullptr;
    const auto [first, last] = groupAround(index);
    const std::size_t size = last - first;
    for (std::size_t step = 1; step <= size; ++step) {
        const std::size_t offset = forward ? step : size - step;
        const std::size_t i = first + (index - first + offset) % size;
        if (canTakeFocus(i)) return controls_[i].get();
    }
    return nullptr;
}

void DialogWindow::moveInGroup(HWND from, bool forward) {
    ControlWindow* next = nextInGroup(from, forward);
    if (next == nullptr || next->handle() == from) return;
    next->widget()->setFocus(Qt::OtherFocusReason);
    // Moving onto a radio button clicks it, so it is checked and tells the dialog.
    if (auto* radio = qobject_cast<QAbstractButton*>(next->widget());
        radio != nullptr && next->isRadioButton()) {
        radio->click();
    }
}

ControlWindow* DialogWindow::nextTabStop(HWND from, bool forward) const {
    const std::size_t count = controls_.size();
    if (count == 0) return nullptr;
    const std::size_t index = indexOf(from);
    const bool known = index < count;
    const auto [groupFirst, groupLast] = known ? groupAround(index) : std::pair{count, count};
    const bool leavingRadios = known && controls_[index]->isRadioButton();
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t start = known ? index : (forward ? count - 1 : 0);
        const std::size_t i = (start + (forward ? step : count - step)) % count;
        if (!controls_[i]->hasStyle(WS_TABSTOP) || !canTakeFocus(i)) continue;
        if (!controls_[i]->isRadioButton()) return controls_[i].get();
        if (leavingRadios && i >= groupFirst && i < groupLast) continue;
        // Into a group of radio buttons: at its checked one, if that can take the focus.
        const auto [first, last] = groupAround(i);
        for (std::size_t r = first; r < last; ++r) {
            if (controls_[r]->isRadioButton() && controls_[r]->checkState() == BST_CHECKED &&
                canTakeFocus(r)) {
                return controls_[r].get();
            }
        }
        return controls_[i].get();
    }
    return nullptr;
}

}  // namespace platform
