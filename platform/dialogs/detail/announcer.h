// Announcements to screen readers: words a reader speaks although the control they come from
// does not have the focus.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

enum class Politeness {
    polite = 1,     // after what the reader is saying
    assertive = 2,  // at once
};

// Announces the words on behalf of `source`. A reader that listens for announcements gets one,
// with its politeness; where none does, the words go as a new description of the control that
// has the focus in source's window, which readers speak of the focused control, and that
// control's own description follows at once. Nothing is told while no reader is there, or
// while the focus is in no window of source's.
void Announce(QWidget& source, const QString& words, Politeness politeness);

// A text's lines as a reader says them: blank lines dropped, and a pause between lines, where a
// line does not end in one already.
QString SpokenWords(const QStringList& lines);

}  // namespace platform
