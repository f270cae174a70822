// How controls look and speak: the main dialog's labels whole on their lines, disabled
// controls etched rather than faded away, a disabled bitmap button washed out, the focus
// shown, shaded boxes whole at any display scale, and texts that announce their changes to
// assistive technology.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "support/scaled_run.h"

namespace {

// The horizontal and vertical extent of the dark ink inside an area of an image.
struct Ink {
    int left = 0, right = -1, top = 0, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Ink DarkInk(const QImage& image, const QRect& area, int darkest = 100) {
    Ink ink{area.right() + 1, area.left() - 1, area.bottom() + 1, area.top() - 1};
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) > darkest) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& is) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += is(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

TEST(TemplateFont, IsElevenPixelArialWithTheClassicBaseUnits) {
    const QFont font = platform::TemplateFont("Arial", 8);
    EXPECT_EQ(font.pixelSize(), 11) << "8 points at 96 dots an inch";
    EXPECT_EQ(platform::FontLineHeight(font), 13) << "the descent was not rounded up";
    const platform::BaseUnits units = platform::FontBaseUnits(font);
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
}

class MainDialogLook : public ::testing::Test {
   protected:
    void SetUp() override {
        dialog = platform::testing::CreateDialogFromResource("Torvin", nullptr);
        ASSERT_NE(dialog, 0);
        platform::testing::ProcessMessages(200);
    }
    void TearDown() override { platform::testing::DestroyDialog(dialog); }
    QWidget* dialogWidget() { return platform::FindWindowObject(dialog)->widget(); }
    QWidget* widgetOf(int id) {
        return platform::FindWindowObject(GetDlgItem(dialog, id))->widget();
    }

    HWND dialog = 0;
};

TEST_F(MainDialogLook, EveryOneLineLabelShowsWholeOnItsLine) {
    const QImage image = dialogWidget()->grab().toImage();
    const int line = platform::FontLineHeight(dialogWidget()->font());
    int labels = 0;
    for (const QLabel* label : dialogWidget()->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->height() >= 2 * line) continue;
        ++labels;
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        const Ink ink = DarkInk(image, label->geometry());
        // A wrapped label shows only its first words; a whole one inks nearly its full width.
        EXPECT_GE(ink.width(), textWidth - 3) << label->text().toStdString();
        EXPECT_LE(ink.height(), line) << label->text().toStdString() << " took a second line";
    }
    EXPECT_GE(labels, 15) << "the template's labels were not found";
}

TEST_F(MainDialogLook, ResultLineStillWrapsALongText) {
    SetDlgItemText(dialog, 120,
                   "Had to Stop - Winsock error #10061 CONNECTION REFUSED BY HOST: Couldn't "
                   "connect socket, please connect first");
    const QImage image = dialogWidget()->grab().toImage();
    const QRect area = widgetOf(120)->geometry();
    const int line = platform::FontLineHeight(dialogWidget()->font());
    const Ink ink = DarkInk(image, area, 160);
    EXPECT_GT(ink.height(), 2 * line) << "the long text was not wrapped onto lines";
    EXPECT_EQ(widgetOf(120)->geometry().width(), area.width());
    EXPECT_LE(ink.right, area.right());
}

// The result line keeps the lines it laid out for the texts that follow. However a text came
// to be shown, it shows the pixels a fresh dialog shows for it: a kept line is never one laid
// out for another width or another font.
TEST(ResultLineLayouts, ATextShowsAsAFreshDialogShowsIt) {
    constexpr int result = 120;
    const std::string quote =
        "Who is wise? He that learns from everyone. Who is rich? He that is content. Who is "
        "honoured? He that honours others.";
    const std::string first = "Quote number 1\r\n" + quote;
    const std::string second = "Quote number 2\r\n" + quote;
    const auto narrower = [](HWND control, QWidget* widget) {
        const QRect place = widget->geometry();
        MoveWindow(control, place.x(), place.y(), place.width() * 2 / 3, place.height(), TRUE);
    };
    const auto larger = [](HWND, QWidget* widget) {
        QFont font = widget->font();
        font.setPixelSize(font.pixelSize() + 3);
        widget->setFont(font);
    };
    struct Row {
        const char* name;
        std::vector<std::string> shownBefore;
        std::function<void(HWND, QWidget*)> change;  // made after those, and before the text
        std::string text;
    };
    const Row rows[] = {
        {"a line of the text before", {first}, nullptr, second},
        {"a line of a text two before", {first, "Reading"}, nullptr, second},
        {"the same text again", {first, "Reading"}, nullptr, first},
        {"a line shown at another width", {first, "Reading"}, narrower, second},
        {"a line shown in another font", {first, "Reading"}, larger, second},
    };
    const auto shown = [&](const Row& row, bool fresh) {
        const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", nullptr);
        const HWND control = GetDlgItem(dialog, result);
        QWidget* widget = platform::FindWindowObject(control)->widget();
        platform::testing::ProcessMessages(100);
        if (!fresh) {
            for (const std::string& text : row.shownBefore) {
                SetDlgItemText(dialog, result, text.c_str());
                widget->grab();
            }
        }
        if (row.change) row.change(control, widget);
        SetDlgItemText(dialog, result, row.text.c_str());
        const QImage image = widget->grab().toImage();
        platform::testing::DestroyDialog(dialog);
        return image;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage fresh = shown(row, true);
        ASSERT_FALSE(fresh.isNull());
        EXPECT_TRUE(shown(row, false) == fresh) << "the text shows other pixels than when fresh";
    }
}

// A disabled control must show its text: dark gray with a white copy one pixel down and to
// the right, on the dialog's light gray.
TEST_F(MainDialogLook, DisabledControlsShowTheirTextsEtched) {
    struct Row {
        const char* name;
        int id;
    } rows[] = {
        {"RadioButton", 341},
        {"CheckBox", 102},
        {"Static", 108},
    };
    for (const Row& row : rows) {
        QWidget* control = widgetOf(row.id);
        control->show();
        EnableWindow(GetDlgItem(dialog, row.id), FALSE);
        const QImage image = control->grab().toImage();
        // Past the indicator of a radio button or a check box: the label alone.
        const QRect label(image.width() / 3, 0, image.width() - image.width() / 3, image.height());
        const int dark = CountPixels(image, label, [](QRgb p) { return qGray(p) <= 150; });
        const int white = CountPixels(image, label, [](QRgb p) { return qGray(p) >= 235; });
        EXPECT_GT(dark, 5) << row.name << ": the disabled text faded away";
        EXPECT_GT(white, 5) << row.name << ": the disabled text has no white etch";
    }
}

TEST_F(MainDialogLook, DisabledGoIsWashedOut) {
    QWidget* go = widgetOf(201);
    const QImage enabled = go->grab().toImage();
    EnableWindow(GetDlgItem(dialog, 201), FALSE);
    const QImage disabled = go->grab().toImage();
    const auto coloured = [](QRgb p) {
        return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) >
               40;
    };
    const auto black = [](QRgb p) { return qGray(p) < 60; };
    ASSERT_GT(CountPixels(enabled, enabled.rect(), coloured), 10) << "the up face has no colour";
    EXPECT_EQ(CountPixels(disabled, disabled.rect(), coloured), 0) << "the face kept its colours";
    EXPECT_EQ(CountPixels(disabled, disabled.rect(), black), 0) << "the word kept its black";
    EXPECT_GT(CountPixels(disabled, disabled.rect(), [](QRgb p) { return qGray(p) < 170; }), 10)
        << "the picture vanished instead of graying";
}

// The faces are larger than the template's buttons; each must still show its whole border.
TEST_F(MainDialogLook, BitmapFacesKeepTheirBordersInTheTemplatesButtons) {
    for (const int id : {200, 201, 202, 203}) {
        const QImage face = widgetOf(id)->grab().toImage();
        const auto black = [](QRgb p) { return qGray(p) < 40; };
        const int w = face.width(), h = face.height();
        EXPECT_GT(CountPixels(face, QRect(0, 0, 1, h), black), h * 3 / 4) << id << " left edge";
        EXPECT_GT(CountPixels(face, QRect(w - 1, 0, 1, h), black), h * 3 / 4) << id << " right";
        EXPECT_GT(CountPixels(face, QRect(0, 0, w, 1), black), w * 3 / 4) << id << " top edge";
        EXPECT_GT(CountPixels(face, QRect(0, h - 1, w, 1), black), w * 3 / 4) << id << " bottom";
    }
}

// The pixels where two pictures of the same size differ, and the box around them.
struct Changes {
    std::vector<QPoint> pixels;
    QRect box;
};

Changes ChangedPixels(const QImage& before, const QImage& after) {
    Changes changes;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            changes.pixels.emplace_back(x, y);
            changes.box |= QRect(x, y, 1, 1);
        }
    }
    return changes;
}

// A keyboard user sees where the focus is: a radio button or a check box that has it shows a
// dotted rectangle, every other pixel dark, close around its text and nowhere else; the mark
// goes when the focus goes.
TEST_F(MainDialogLook, FocusedCheckableButtonsShowADottedRectangleAroundTheirText) {
    struct Row {
        const char* name;
        int id;
    } rows[] = {
        {"RadioButton", 340},
        {"CheckBox", 102},
    };
    const int line = platform::FontLineHeight(dialogWidget()->font());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* control = widgetOf(row.id);
        QWidget* field = widgetOf(101);
        control->show();
        field->setFocus(Qt::TabFocusReason);
        platform::testing::ProcessMessages(50);
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        platform::testing::ProcessMessages(50);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = control->grab().toImage();
        field->setFocus(Qt::TabFocusReason);
        platform::testing::ProcessMessages(50);
        EXPECT_EQ(control->grab().toImage(), unfocused) << "the mark stayed when the focus left";

        const Changes mark = ChangedPixels(unfocused, focused);
        ASSERT_FALSE(mark.pixels.empty()) << "no focus mark";
        const QRect box = mark.box;
        const Ink text = DarkInk(unfocused, box);
        EXPECT_GT(text.left, box.left());
        EXPECT_LT(text.right, box.right());
        EXPECT_GT(text.top, box.top());
        EXPECT_LT(text.bottom, box.bottom());
        EXPECT_LE(box.width(), text.width() + 6) << "the mark is not close around the text";
        EXPECT_LE(box.height(), line + 2) << "the mark is not close around the text";
        // Dotted: every other pixel of the rectangle's edges, from its top left corner on, and
        // nothing else.
        const auto dotted = [&box](int x, int y) {
            return (x - box.left() + y - box.top()) % 2 == 0;
        };
        for (const QPoint& pixel : mark.pixels) {
            const bool onEdge = pixel.x() == box.left() || pixel.x() == box.right() ||
                                pixel.y() == box.top() || pixel.y() == box.bottom();
            EXPECT_TRUE(onEdge && dotted(pixel.x(), pixel.y()))
                << "changed off the dots at " << pixel.x() << "," << pixel.y();
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const bool onEdge =
                    x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
                if (onEdge && dotted(x, y)) {
                    EXPECT_LT(qGray(focused.pixel(x, y)), 100)
                        << "no dark dot at " << x << "," << y;
                }
            }
        }
    }
}

// Every shaded box's double edge lies whole on its own pixels at any display scale: lit lines
// on two sides, shadowed ones on the other two, unbroken past the controls inside the box. A
// line drawn off its pixels is half painted over by a control that lies beside it.
class ShadedBoxEdges : public MainDialogLook, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShadedBoxEdges, LieWholeOnTheirPixels) {
    if (!testsupport::RunsAtScale(GetParam())) return;
    const QImage image = dialogWidget()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    ASSERT_EQ(scale, std::stod(GetParam()));
    // The device pixels that lie wholly within logical pixels first to last.
    const auto within = [scale](int first, int last) {
        return std::pair{static_cast<int>(std::ceil(first * scale)),
                         static_cast<int>(std::floor((last + 1) * scale)) - 1};
    };
    int boxes = 0;
    for (QWidget* child : dialogWidget()->findChildren<QWidget*>()) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(child);
        if (told == nullptr || told->role() != QAccessible::Grouping) continue;
        ++boxes;
        const QRect box = child->geometry();
        const std::string name = child->accessibleName().toStdString();
        const QRgb lit = image.pixel(within(box.center().x(), 0).first, within(box.top(), 0).first);
        ASSERT_TRUE(lit == qRgb(255, 255, 255) || lit == qRgb(128, 128, 128)) << name;
        const QRgb shadowed =
            lit == qRgb(255, 255, 255) ? qRgb(128, 128, 128) : qRgb(255, 255, 255);
        // The outer line and the inner one of each side, clear of the corners, where the
        // sides meet; in logical pixels of the dialog.
        const int left = box.left(), top = box.top();
        const int right = box.right() - 1, bottom = box.bottom() - 1;
        struct Line {
            const char* side;
            bool horizontal;
            int at;
            QRgb colour;
        } lines[] = {
            {"top", true, top, lit},
            {"top", true, top + 1, lit},
            {"left", false, left, lit},
            {"left", false, left + 1, lit},
            {"bottom", true, bottom, shadowed},
            {"bottom", true, bottom - 1, shadowed},
            {"right", false, right, shadowed},
            {"right", false, right - 1, shadowed},
        };
        for (const Line& line : lines) {
            const auto [acrossFirst, acrossLast] = within(line.at, line.at);
            const auto [alongFirst, alongLast] =
                line.horizontal ? within(left + 2, right - 2) : within(top + 2, bottom - 2);
            int wrong = 0, firstWrong = -1;
            for (int along = alongFirst; along <= alongLast; ++along) {
                for (int across = acrossFirst; across <= acrossLast; ++across) {
                    const QRgb pixel =
                        line.horizontal ? image.pixel(along, across) : image.pixel(across, along);
                    if (pixel == line.colour) continue;
                    if (wrong++ == 0) firstWrong = along;
                }
            }
            EXPECT_EQ(wrong, 0) << name << ": " << wrong << " pixels of a " << line.side
                                << " line are off, the first at " << firstWrong
                                << " along it (device pixels)";
        }
    }
    EXPECT_EQ(boxes, 5) << "the template's shaded boxes were not found";
}

INSTANTIATE_TEST_SUITE_P(AtScale, ShadedBoxEdges, ::testing::Values("1", "1.5", "2"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "Scale" + name;
                         });

// The announcement itself is heard over the accessibility bus by the desktop tests, where the
// toolkit's accessibility is live; here, what a reader reads after the change.
TEST_F(MainDialogLook, TextChangesReachTheAccessibleName) {
    SetDlgItemText(dialog, 110, "12");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widgetOf(110))->text(QAccessible::Name),
              QStringLiteral("12"));
    SetDlgItemText(dialog, 110, "13");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widgetOf(110))->text(QAccessible::Name),
              QStringLiteral("13"));
}

// What a screen reader says for each control a person works with in the main dialog: the
// bitmap buttons by the words on their faces, the services by their texts, the fields by
// their labels.
TEST_F(MainDialogLook, ScreenReadersNameEveryControlAPersonUses) {
    struct Row {
        int id;
        const char* name;
    };
    const Row rows[] = {
        {200, "Help"},
        {201, "Go"},
        {202, "Stop"},
        {203, "Exit"},
        {340, "Tovo"},
        {341, "DayTime"},
        {342, "Time"},
        {101, "Host Address or Name"},
        {106, "Interval (Sec.)"},
        {112, "Time Zone"},
        {107, "User to Finger"},
    };
    for (const Row& row : rows) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widgetOf(row.id));
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromLatin1(row.name)) << row.id;
    }
}

}  // namespace
