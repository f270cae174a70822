// Base units from the font's own metrics, and the rectangle of a template item in pixels.
#include "platform/dialog_units.h"

#include <QFontMetrics>

namespace platform {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int ScaleRounded(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

QFont TemplateFont(const char* fontName, int pointSize) {
    QFont font(fontName != nullptr && *fontName != '\0' ? QString::fromLatin1(fontName)
                                                        : QStringLiteral("Arial"));
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

BaseUnits FontBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over the 52 letters, rounded the way the classic dialog manager rounds it.
    return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(ScaleRounded(x, units.x, 4), ScaleRounded(y, units.y, 8),
                 ScaleRounded(cx, units.x, 4), ScaleRounded(cy, units.y, 8));
}

}  // namespace platform
