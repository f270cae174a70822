// Which text names which control, found from the template's layout as a person reading the
// dialog would pair them: a field by the text above it or just before it on its row (and
// described by a unit just after it), a shown number by the text beside it, and a radio button
// or a text with no label of its own by the group box around it.
#include <QLabel>
#include <QWidget>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/detail/edit_control.h"
#include "platform/dialogs/detail/static_control.h"
#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/group_box.h"

namespace platform {
namespace {

constexpr int nearestLabel = 6;  // dialog units between a label and what it names

bool Overlap(int start, int length, int otherStart, int otherLength) {
    return start < otherStart + otherLength && otherStart < start + length;
}

bool SameRow(const QRect& one, const QRect& other) {
    return Overlap(one.top(), one.height(), other.top(), other.height());
}

// Gaps between the two, in dialog units: negative where they overlap or lie the other way.
int GapAbove(const QRect& label, const QRect& target) {
    return target.top() - (label.top() + label.height());
}

int GapBefore(const QRect& label, const QRect& target) {
    return target.left() - (label.left() + label.width());
}

int GapAfter(const QRect& label, const QRect& target) {
    return label.left() - (target.left() + target.width());
}

bool Encloses(const QRect& outer, const QRect& inner) {
    return outer.left() <= inner.left() && outer.top() <= inner.top() &&
           inner.left() + inner.width() <= outer.left() + outer.width() &&
           inner.top() + inner.height() <= outer.top() + outer.height();
}

// A static text that shows a number, or nothing yet, is a value the dialog fills in.
bool ShowsValue(const QLabel& text) {
    const QString shown = text.text().trimmed();
    return shown.isEmpty() || shown[0].isDigit() || shown[0] == u'$' || shown[0] == u'-' ||
           shown[0] == u'+' || shown[0] == u'.';
}

}  // namespace

void DialogWindow::labelControls() {
    const auto labelAt = [this](std::size_t i) -> QLabel* {
        if (dynamic_cast<StaticControl*>(controls_[i].get()) == nullptr) return nullptr;
        auto* label = qobject_cast<QLabel*>(controls_[i]->widget());
        return label != nullptr && !ShowsValue(*label) ? label : nullptr;
    };
    // The nearest label within reach by the gap given: the smaller gap wins, the earlier
    // label a tie.
    const auto nearest = [&](std::size_t target, auto gapOf) -> QLabel* {
        QLabel* best = nullptr;
        int bestGap = nearestLabel + 1;
        for (std::size_t l = 0; l < controls_.size(); ++l) {
            QLabel* label = labelAt(l);
            const int gap = label != nullptr ? gapOf(itemRects_[l], itemRects_[target]) : -1;
            if (gap < 0 || gap >= bestGap) continue;
            best = label;
            bestGap = gap;
        }
        return best;
    };
    const auto above = [](const QRect& label, const QRect& target) {
        const bool overlaps = Overlap(label.left(), label.width(), target.left(), target.width());
        return overlaps ? GapAbove(label, target) : -1;
    };
    const auto before = [](const QRect& label, const QRect& target) {
        return SameRow(label, target) ? GapBefore(label, target) : -1;
    };
    const auto after = [](const QRect& label, const QRect& target) {
        return SameRow(label, target) ? GapAfter(label, target) : -1;
    };
    const auto beside = [](const QRect& label, const QRect& target) {
        if (!SameRow(label, target)) return -1;
        const int gapBefore = GapBefore(label, target);
        return gapBefore >= 0 ? gapBefore : GapAfter(label, target);
    };
    const auto innermostBox = [this](std::size_t target) -> QWidget* {
        QWidget* best = nullptr;
        int bestArea = 0;
        for (std::size_t b = 0; b < controls_.size(); ++b) {
            const QRect& box = itemRects_[b];
            if (dynamic_cast<GroupBoxWidget*>(controls_[b]->widget()) == nullptr ||
                !Encloses(box, itemRects_[target])) {
                continue;
            }
            const int area = box.width() * box.height();
            if (best != nullptr && area >= bestArea) continue;
            best = controls_[b]->widget();
            bestArea = area;
        }
        return best;
    };

    for (std::size_t t = 0; t < controls_.size(); ++t) {
        QWidget* target = controls_[t]->widget();
        if (dynamic_cast<EditControl*>(controls_[t].get()) != nullptr) {
            QLabel* label = nearest(t, above);
            if (label == nullptr) label = nearest(t, before);
            if (label == nullptr) continue;
            label->setBuddy(target);
            target->setAccessibleName(label->text());
            SetLabel(*label, *target);
            // A unit just after the field on its row ("hits") tells what its number counts.
            if (QLabel* unit = nearest(t, after)) target->setAccessibleDescription(unit->text());
        } else if (controls_[t]->isRadioButton()) {
            // Read before the button, as the name of its group.
            if (QWidget* box = innermostBox(t)) SetLabel(*box, *target);
        } else if (dynamic_cast<StaticControl*>(controls_[t].get()) != nullptr &&
                   labelAt(t) == nullptr) {
            QWidget* label = nearest(t, beside);
            if (label == nullptr) label = innermostBox(t);
            if (label != nullptr) SetLabel(*label, *target);
        }
    }
}

}  // namespace platform
