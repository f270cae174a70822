// Fitting a bitmap face to its button. The faces are drawn larger than the template's
// buttons in this font (64 x 32 against 57 x 31 pixels); rather than cut off the face's border,
// a face sheds lines of its own plain gray inside the border first, then lines that repeat the
// line before them (a doubled shadow), each time from the middle of the longest run, so that
// margins shrink evenly and the border and the picture stay whole. What cannot be shed is left
// for the painter to clip, centred. A face that fits, or is too small to have a border, is
// kept as it is.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace platform {

QImage FitFace(const QImage& face, const QSize& size);
QPixmap FitFace(const QPixmap& face, const QSize& size);

}  // namespace platform
