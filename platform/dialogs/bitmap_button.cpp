// Bitmap faces come from the program's resources; a face that is missing is drawn as a plain
// button with the template's text, so a button stays usable without its art.
#include "platform/dialogs/bitmap_button.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "platform/dialogs/pack_look.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

constexpr int upFace = 1000;
constexpr int pressedFace = 3000;
constexpr int focusedFace = 5000;

QPixmap LoadFace(int number) {
    return QPixmap(QStringLiteral(":/resources/%1.xpm").arg(number));
}

// The up face washed out: every colour turned to its gray and drawn halfway to the face's
// light gray, so the picture and its word fade while the button's own gray stays.
QPixmap GrayedFace(const QPixmap& face) {
    if (face.isNull()) return face;
    QImage image = face.toImage().convertToFormat(QImage::Format_ARGB32);
    const int faceGray = packLightGray.red();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int level = (qGray(line[x]) + faceGray) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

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

// The lines of an image to keep so that count remain: first those of plain gray inside the
// border, then those that repeat the line before them (a doubled shadow), so that the
// border and the picture stay whole.
std::vector<int> KeptLines(const QImage& image, bool columns, int count) {
    constexpr int border = 3;
    const int length = columns ? image.width() : image.height();
    const int across = columns ? image.height() : image.width();
    const auto at = [&](int line, int i) {
        return columns ? image.pixel(line, i) : image.pixel(i, line);
    };
    const QRgb plainGray = image.pixel(border, border);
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

// The faces are drawn larger than the template's buttons in this font (64 x 32 against
// 57 x 31 pixels); rather than cut off the face's border, a face sheds lines of its own
// plain gray. What cannot be shed is clipped, centred.
QPixmap FitFace(const QPixmap& face, const QSize& size) {
    if (face.isNull() || (face.width() <= size.width() && face.height() <= size.height()) ||
        face.width() < 8 || face.height() < 8) {
        return face;
    }
    const QImage image = face.toImage().convertToFormat(QImage::Format_ARGB32);
    const std::vector<int> columns = KeptLines(image, true, size.width());
    const std::vector<int> rows = KeptLines(image, false, size.height());
    QImage fitted(static_cast<int>(columns.size()), static_cast<int>(rows.size()),
                  QImage::Format_ARGB32);
    for (int y = 0; y < fitted.height(); ++y) {
        for (int x = 0; x < fitted.width(); ++x) {
            fitted.setPixel(x, y, image.pixel(columns[x], rows[y]));
        }
    }
    return QPixmap::fromImage(fitted);
}

class FaceButton : public QAbstractButton {
   public:
    FaceButton(int id, QWidget* parent)
        : QAbstractButton(parent),
          up_(LoadFace(id + upFace)),
          pressed_(LoadFace(id + pressedFace)),
          focused_(LoadFace(id + focusedFace)),
          disabled_(GrayedFace(up_)) {
        setFocusPolicy(Qt::StrongFocus);
    }

   protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        shown_ = {FitFace(up_, size()), FitFace(pressed_, size()), FitFace(focused_, size()),
                  FitFace(disabled_, size())};
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap& face = !isEnabled() ? shown_.disabled
                              : isDown()   ? shown_.pressed
                              : hasFocus() ? shown_.focused
                                           : shown_.up;
        if (face.isNull()) {
            drawPlainFace(painter);
            return;
        }
        painter.drawPixmap((width() - face.width()) / 2, (height() - face.height()) / 2, face);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

   private:
    void drawPlainFace(QPainter& painter) {
        const QRect face = rect().adjusted(0, 0, -1, -1);
        painter.fillRect(face, packLightGray);
        DrawPackEdge(painter, face, !isDown());
        DrawPackText(painter, face.translated(isDown() ? 1 : 0, isDown() ? 1 : 0), Qt::AlignCenter,
                     text(), isEnabled());
        if (hasFocus()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(face.adjusted(3, 3, -3, -3));
        }
    }

    QPixmap up_;
    QPixmap pressed_;
    QPixmap focused_;
    QPixmap disabled_;
    // The faces as drawn at the button's size.
    struct Faces {
        QPixmap up, pressed, focused, disabled;
    } shown_;
};

}  // namespace

BitmapButton::BitmapButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    auto* button = new FaceButton(id(), parent);
    CommandOnClick(button, *this);
    setWidget(button);
    showText();
}

void BitmapButton::showText() {
    auto* button = static_cast<QAbstractButton*>(widget());
    if (button == nullptr) return;
    button->setText(DecodeWindowText(text_));
    // A person who cannot see the face hears its word, the one written on the bitmap.
    const char* word = FindStringResource(id() + upFace);
    button->setAccessibleName(word != nullptr ? QString::fromLatin1(word) : button->text());
}

}  // namespace platform
