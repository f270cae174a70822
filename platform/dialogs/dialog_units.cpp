// Base units from the font's own metrics, and the rectangle of a template item in pixels.
#include "platform/dialogs/dialog_units.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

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
    // Points become whole pixels, rounded, as the classic font mapper sized its faces: 8
    // points are 11 pixels at 96 dots an inch. A fractional size (10.67) would give a
    // shorter line and narrower letters than the ones the template was laid out with.
    constexpr int pointsPerInch = 72;
    constexpr qreal usualDpi = 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : usualDpi;
    const int points = pointSize > 0 ? pointSize : 8;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / pointsPerInch))));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

int FontLineHeight(const QFont& font) {
    // The toolkit rounds the descent to the nearest pixel (2 for 11-pixel Arial), the classic
    // rasteriser rounds it up (3), and the template's heights count on the taller cell.
    const QFontMetricsF metrics(font);
    return static_cast<int>(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
}

BaseUnits FontBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over the 52 letters, rounded the way the classic dialog manager rounds it.
    return BaseUnits{(letters / 26 + 1) / 2, FontLineHeight(font)};
}

QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(ScaleRounded(x, units.x, 4), ScaleRounded(y, units.y, 8),
                 ScaleRounded(cx, units.x, 4), ScaleRounded(cy, units.y, 8));
}

}  // namespace platform
