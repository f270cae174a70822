// Bitmap faces come from the program's resources; a face that is missing is drawn as a plain
// button with the template's text, so a button stays usable without its art.
#include "platform/control_pack/detail/bitmap_button.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include "platform/control_pack/face_fitting.h"
#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/control_look.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/icons.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

constexpr int upFace = 1000;
constexpr int pressedFace = 3000;
constexpr int focusedFace = 5000;

QPixmap LoadFace(int number) {
    const char* path = FindBitmapResource(number);
    return path != nullptr ? ReadResourceImage(path) : QPixmap();
}

// The up face washed out: every colour turned to its gray and drawn halfway to the face's
// light gray, so the picture and its word fade while the button's own gray stays.
QPixmap GrayedFace(const QPixmap& face) {
    if (face.isNull()) return face;
    QImage image = face.toImage().convertToFormat(QImage::Format_ARGB32);
    const int faceLevel = faceGray.red();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int level = (qGray(line[x]) + faceLevel) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

// A face fitted to a button's size. Every dialog's buttons show the same few faces at the
// same sizes, so each is read from the resources and fitted once for the whole run, the first
// time a button draws it; the pixmap cache holds them.
QPixmap FittedFace(int number, bool grayed, const QSize& size) {
    const QString key = QStringLiteral("wendle-face-%1-%2-%3x%4")
                            .arg(number)
                            .arg(grayed ? 1 : 0)
                            .arg(size.width())
                            .arg(size.height());
    QPixmap fitted;
    if (QPixmapCache::find(key, &fitted)) return fitted;
    const QPixmap face = LoadFace(number);
    fitted = FitFace(grayed ? GrayedFace(face) : face, size);
    QPixmapCache::insert(key, fitted);
    return fitted;
}

// Pressed by a reader as a click presses it, as soon as the reader has its answer: before
// anything the reader asks next, where the toolkit's own button presses 100 ms later (a press
// just after another then finds the window as it was), and not within the answer, which a
// click that opens a message box would hold up. The dialog's keys that press it are its key
// bindings.
class FaceButtonInterface : public ControlInterface {
   public:
    explicit FaceButtonInterface(QAbstractButton* button)
        : ControlInterface(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = ControlInterface::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << pressAction();
        return names << ControlInterface::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (widget()->isEnabled())
                QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
        ControlInterface::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) return KeysPressing(*widget());
        return ControlInterface::keyBindingsForAction(action);
    }

   private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Each face is fitted when it is first drawn, and again only when the button's size has
// changed since: opening the dialog fits the up faces alone, and a face never shown costs
// nothing.
class FaceButton : public QAbstractButton, public AccessibleControl {
   public:
    FaceButton(int id, QWidget* parent)
        : QAbstractButton(parent),
          up_(id + upFace),
          pressed_(id + pressedFace),
          focused_(id + focusedFace),
          disabled_(id + upFace, true) {
        setFocusPolicy(Qt::StrongFocus);
    }

    QAccessibleInterface* makeAccessibleInterface() override {
        return new FaceButtonInterface(this);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap& face = shown(!isEnabled() ? disabled_
                                    : isDown()   ? pressed_
                                    : hasFocus() ? focused_
                                                 : up_);
        if (face.isNull()) {
            drawPlainFace(painter);
            return;
        }
        const QRect placed(QPoint((width() - face.width()) / 2, (height() - face.height()) / 2),
                           face.size());
        painter.drawPixmap(placed.topLeft(), face);
        // Besides the focused face's underline, the pack's dotted rectangle, just inside the
        // face's raised edges (one pixel of light above and left, two of shadow below and
        // right).
        if (hasFocus() && isEnabled()) DrawFocusRectangle(painter, placed.adjusted(2, 2, -3, -3));
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

   private:
    struct Face {
        explicit Face(int bitmap, bool washedOut = false) : number(bitmap), grayed(washedOut) {}
        int number;   // of its bitmap
        bool grayed;  // washed out, for a disabled button
        QPixmap fitted;
        QSize fittedSize;  // what `fitted` was fitted to; empty until it is first drawn
    };

    // The face as drawn at the button's size now.
    const QPixmap& shown(Face& face) {
        if (face.fittedSize != size()) {
            face.fitted = FittedFace(face.number, face.grayed, size());
            face.fittedSize = size();
        }
        return face.fitted;
    }

    void drawPlainFace(QPainter& painter) {
        const QRect face = rect().adjusted(0, 0, -1, -1);
        painter.fillRect(face, faceGray);
        DrawEdge(painter, face, !isDown());
        DrawControlText(painter, face.translated(isDown() ? 1 : 0, isDown() ? 1 : 0),
                        Qt::AlignCenter, text(), isEnabled());
        if (hasFocus()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(face.adjusted(3, 3, -3, -3));
        }
    }

    Face up_;
    Face pressed_;
    Face focused_;
    Face disabled_;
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
