// The control pack's 3-D look: light gray faces with white and dark gray edges.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;
class QString;

namespace platform {

inline const QColor faceGray(192, 192, 192);
inline const QColor shadowGray(128, 128, 128);
inline const QColor highlightWhite(255, 255, 255);
// The face of a dialog of no class of the pack's: the toolkit's light window colour.
inline const QColor plainFace(239, 239, 239);

// A one-pixel edge: raised is lit from the top left, recessed the other way round.
void DrawEdge(QPainter& painter, const QRect& rect, bool raised);

// A control's text: black, or when the control is disabled etched into the face (a white
// copy one pixel down and to the right under the dark gray text), never faded away.
void DrawControlText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                     bool enabled);

// The focus mark of a check box or a radio button: a dotted rectangle, every other pixel
// black, around the line of text that `flags` place in `area` and a pixel wider on either
// side, kept within `bounds`.
void DrawFocusMark(QPainter& painter, const QRect& area, int flags, const QString& text,
                   const QRect& bounds);
// The same dotted rectangle along the edges of `mark`, inside it.
void DrawFocusRectangle(QPainter& painter, const QRect& mark);

// The dialog's own palette, whole in every role and group, so that nothing of the desktop's
// palette (a dark theme, say) reaches the dialog or its controls: the toolkit's light colours,
// `face` for the dialog and its buttons, and the etched look's colours for disabled texts.
QPalette DialogPalette(const QColor& face);

}  // namespace platform
