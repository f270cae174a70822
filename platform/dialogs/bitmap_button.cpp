// Bitmap faces come from the program's resources; a face that is missing is drawn as a plain
// button with the template's text, so a button stays usable without its art.
#include "platform/dialogs/bitmap_button.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/face_fitting.h"
#include "platform/dialogs/pack_look.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

constexpr int upFace = 1000;
constexpr int pressedFace = 3000;
constexpr int focusedFace = 5000;

QPixmap LoadFace(int number) {
    const char* path = FindBitmapResource(number);
    return path != nullptr ? QPixmap(QString::fromUtf8(path)) : QPixmap();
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
