// Fitting a bitmap face to a smaller button: lines are shed where the face can spare them.
#include "platform/control_pack/face_fitting.h"

#include <vector>

namespace platform {
namespace {

// Drops lines (rows or columns) of a face marked sheddable until count remain, each time the
// middle one of the longest run of them, so that margins shrink evenly.
void ShedLines(std::vector<int>& kept, const std::vector<bool>& sheddable, int count) {
    while (static_cast<int>(kept.size()) > count) {
        std::size_t bestStart = 0, bestLength = 0;
        for (std::size_t i = 0; i < kept.size();) {
            std::size_t j = i;
            while (j < kept.size() && sheddable[kept[j]]) ++j;
            if (j - i > bestLength) {
                bestStart = i;
                bestLength = j - i;
            }
            i = j == i ? i + 1 : j;
        }
        if (bestLength == 0) return;
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(bestStart + bestLength / 2));
    }
}

// A pixel of a 32-bit image, read straight from its row.
QRgb PixelAt(const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// The lines of a 32-bit image to keep so that count remain: first those of plain gray inside
// the border, then those that repeat the line before them (a doubled shadow), so that the
// border and the picture stay whole.
std::vector<int> KeptLines(const QImage& image, bool columns, int count) {
    constexpr int border = 3;
    const int length = columns ? image.width() : image.height();
    const int across = columns ? image.height() : image.width();
    const auto at = [&](int line, int i) {
        return columns ? PixelAt(image, line, i) : PixelAt(image, i, line);
    };
    const QRgb plainGray = PixelAt(image, border, border);
    std::vector<bool> plain(length, false), repeated(length, false);
    for (int line = 1; line < length - 1; ++line) {
        bool isPlain = line >= border && line < length - border;
        bool isRepeat = true;
        for (int i = border; i < across - border; ++i) {
            isPlain = isPlain && at(line, i) == plainGray;
            isRepeat = isRepeat && at(line, i) == at(line - 1, i);
        }
        plain[line] = isPlain;
        repeated[line] = isRepeat;
    }
    std::vector<int> kept;
    for (int line = 0; line < length; ++line) kept.push_back(line);
    ShedLines(kept, plain, count);
    ShedLines(kept, repeated, count);
    return kept;
}

// Whether a face is larger than its button and large enough to have a border to keep.
bool NeedsFitting(const QSize& face, const QSize& size) {
    constexpr int smallest = 8;
    return (face.width() > size.width() || face.height() > size.height()) &&
           face.width() >= smallest && face.height() >= smallest;
}

}  // namespace

QImage FitFace(const QImage& face, const QSize& size) {
    if (face.isNull() || !NeedsFitting(face.size(), size)) return face;
    const QImage image = face.convertToFormat(QImage::Format_ARGB32);
    const std::vector<int> columns = KeptLines(image, true, size.width());
    const std::vector<int> rows = KeptLines(image, false, size.height());
    QImage fitted(static_cast<int>(columns.size()), static_cast<int>(rows.size()),
                  QImage::Format_ARGB32);
    for (int y = 0; y < fitted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(fitted.scanLine(y));
        for (int x = 0; x < fitted.width(); ++x) line[x] = PixelAt(image, columns[x], rows[y]);
    }
    return fitted;
}

QPixmap FitFace(const QPixmap& face, const QSize& size) {
    if (face.isNull() || !NeedsFitting(face.size(), size)) return face;
    return QPixmap::fromImage(FitFace(face.toImage(), size));
}

}  // namespace platform
