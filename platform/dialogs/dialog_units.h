// Dialog units: a template's coordinates scale with the base units of the dialog's font, so
// that a layout keeps its proportions with the font it was drawn for.
#pragma once

#include <QFont>
#include <QRect>

namespace platform {

struct BaseUnits {
    int x;  // average character width, in pixels
    int y;  // character height, in pixels
};

// The font a template names: its face at its point size (8-point Arial when none is given),
// held to a whole number of pixels at the screen's resolution.
QFont TemplateFont(const char* fontName, int pointSize);
// The height of a line of text: the ascent and the descent, each rounded up to whole pixels.
int FontLineHeight(const QFont& font);
BaseUnits FontBaseUnits(const QFont& font);
// x * base x / 4 and y * base y / 8, rounded to the nearest pixel.
QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace platform
