// The control pack's 3-D look: light gray faces with white and dark gray edges.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;
class QString;

namespace platform {

inline const QColor packLightGray(192, 192, 192);
inline const QColor packDarkGray(128, 128, 128);
inline const QColor packWhite(255, 255, 255);

// A one-pixel edge: raised is lit from the top left, recessed the other way round.
void DrawPackEdge(QPainter& painter, const QRect& rect, bool raised);

// A control's text: black, or when the control is disabled etched into the face (a white
// copy one pixel down and to the right under the dark gray text), never faded away.
void DrawPackText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                  bool enabled);

// The focus mark of a check box or a radio button: a dotted rectangle, every other pixel
// black, around the line of text that `flags` place in `area` and a pixel wider on either
// side, kept within `bounds`.
void DrawPackFocusMark(QPainter& painter, const QRect& area, int flags, const QString& text,
                       const QRect& bounds);

// Gives a palette the etched look's colours for disabled texts.
void SetPackDisabledColours(QPalette& palette);

}  // namespace platform
