// The program's art and help as the window system loads them: the button faces' sizes,
// colours and the differences between up, pressed and focused, the icon, and the help page.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <cstdlib>
#include <string>

#include "platform/dialogs/dialog_template.h"

namespace {

// Loads the button faces, the icon and the help page from Qt's resource paths, looks the button
// words up by id, and checks them pixel by pixel and link by link. The face tests run once for
// each row of the buttons table: the fixture loads three images under ids derived from the
// control's id, and the test bodies compare them with each other and at fixed positions.
// LoadResource brings images to 32-bit ARGB, so their pixels compare directly with the opaque qRgb
// constants here. Enlarged pictures and the laid out help page are also written out for viewing;
// no test depends on those writes.
const QRgb classicPalette[] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
const QRgb buttonFace = qRgb(192, 192, 192);
const QRgb red = qRgb(255, 0, 0);

// A name that does not load gives a null image, and converting a null image gives a null image
// again, so callers can test isNull on the result. The common format also lets whole images be
// compared with each other.
QImage LoadResource(const QString& name) {
    return QImage(QStringLiteral(":/resources/%1.xpm").arg(name))
        .convertToFormat(QImage::Format_ARGB32);
}

bool InClassicPalette(QRgb colour) {
    // Alpha is forced to 255 before comparing, so only red, green and blue decide: 0x00C0C0C0
    // matches the light gray 0xFFC0C0C0. Opacity needs a check of its own, as the face test makes.
    for (const QRgb entry : classicPalette)
        if (entry == (colour | 0xFF000000u)) return true;
    return false;
}

// Where views are kept for a person to look at; beside the tests (which run in the build
// directory) when no place is named.
QString ArtefactsDirectory() {
    const char* named = std::getenv("WENDLE_ARTEFACTS");
    const QString artefacts = named != nullptr ? QString::fromLocal8Bit(named) : "artefacts";
    // Makes missing parents too and accepts a directory that already exists, so this can run
    // before every save.
    QDir().mkpath(artefacts);
    return artefacts;
}

// Keeps a view four times the size.
void SaveEnlarged(const QImage& image, const QString& name) {
    const QString artefacts = ArtefactsDirectory();
    // The fast transformation repeats pixels instead of blending them: a 64 by 32 face becomes 256
    // by 128 with hard edges and no colours that were not in the original.
    image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QStringLiteral("%1/%2.png").arg(artefacts, name));
}

// One row of the face tests. For Go, id 201 leads to faces 1201 (up), 3201 (pressed) and 5201
// (focused).
struct Button {
    const char* name;
    int id;  // the control's id: faces id + 1000, + 3000, + 5000
    const char* word;
};

// GoogleTest finds this through the argument's type and prints the name in its messages instead of
// the row's bytes.
void PrintTo(const Button& row, std::ostream* out) {
    *out << row.name;
}

const Button buttons[] = {
    {"Help", 200, "Help"},
    {"Go", 201, "Go"},
    {"Stop", 202, "Stop"},
    {"Exit", 203, "Exit"},
};

class ButtonFaces : public ::testing::TestWithParam<Button> {
   protected:
    void SetUp() override {
        const int id = GetParam().id;
        up = LoadResource(QString::number(id + 1000));
        pressed = LoadResource(QString::number(id + 3000));
        focused = LoadResource(QString::number(id + 5000));
        // A fatal failure in SetUp keeps the test body from running, so the pixel reads in the
        // tests do not meet a null image.
        ASSERT_FALSE(up.isNull());
        ASSERT_FALSE(pressed.isNull());
        ASSERT_FALSE(focused.isNull());
    }
    QImage up, pressed, focused;
};

TEST_P(ButtonFaces, Are64By32InTheClassicColoursOnTheButtonFace) {
    for (const QImage* face : {&up, &pressed, &focused}) {
        EXPECT_EQ(face->size(), QSize(64, 32));
        // Made anew for each face, so the limit of 16 holds for one image and not for the three
        // together.
        QSet<QRgb> colours;
        for (int y = 0; y < face->height(); ++y)
            for (int x = 0; x < face->width(); ++x) {
                EXPECT_EQ(qAlpha(face->pixel(x, y)), 255) << "no hole at " << x << "," << y;
                EXPECT_TRUE(InClassicPalette(face->pixel(x, y))) << x << "," << y;
                colours.insert(face->pixel(x, y));
            }
        EXPECT_LE(colours.size(), 16);
        // The face between the picture and the word is the light gray of a button.
        EXPECT_EQ(face->pixel(25, 4), buttonFace);
    }
    // The checks above do not end the test when they fail, so the enlarged faces are kept for a
    // failing run as well.
    SaveEnlarged(up, QString::number(GetParam().id + 1000));
    SaveEnlarged(pressed, QString::number(GetParam().id + 3000));
    SaveEnlarged(focused, QString::number(GetParam().id + 5000));
}

// The samples lie one pixel inside the 64 by 32 border: row 1, column 1, row 30 and column 62.
// White at the top and left with gray at the bottom and right looks raised; on the pressed face
// the gray moves to the top and left.
TEST_P(ButtonFaces, UpAndFocusedAreRaisedAndPressedIsSunk) {
    for (const QImage* face : {&up, &focused}) {
        EXPECT_EQ(face->pixel(5, 1), qRgb(255, 255, 255)) << "top edge lit";
        EXPECT_EQ(face->pixel(1, 5), qRgb(255, 255, 255)) << "left edge lit";
        EXPECT_EQ(face->pixel(30, 30), qRgb(128, 128, 128)) << "bottom edge shaded";
        EXPECT_EQ(face->pixel(62, 16), qRgb(128, 128, 128)) << "right edge shaded";
    }
    EXPECT_EQ(pressed.pixel(5, 1), qRgb(128, 128, 128)) << "top edge shaded";
    EXPECT_EQ(pressed.pixel(1, 5), qRgb(128, 128, 128)) << "left edge shaded";
    EXPECT_NE(pressed.pixel(30, 30), qRgb(128, 128, 128)) << "no shadow below";
}

// Compares 57 by 25 pixels, x from 3 to 59 and y from 3 to 27: up (3, 3) must equal pressed (4,
// 4), and up (59, 27) must equal pressed (60, 28). The area keeps clear of row 1 and column 1,
// where the shading of the two differs.
TEST_P(ButtonFaces, PressedShowsTheSamePictureOnePixelDownAndRight) {
    // Counting first gives one failure with a number instead of up to 1425 messages.
    int differences = 0;
    for (int y = 3; y < 28; ++y)
        for (int x = 3; x < 60; ++x)
            if (pressed.pixel(x + 1, y + 1) != up.pixel(x, y)) ++differences;
    EXPECT_EQ(differences, 0);
    // Two equal faces of a single flat colour would pass the shifted comparison, so the images
    // must also differ.
    EXPECT_NE(pressed, up);
}

TEST_P(ButtonFaces, FocusedUnderlinesTheWordInRed) {
    // Focused differs from up only by red pixels in one row, below the word on the right.
    int underlineRow = -1;
    int length = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            if (focused.pixel(x, y) == up.pixel(x, y)) continue;
            EXPECT_EQ(focused.pixel(x, y), red) << x << "," << y;
            EXPECT_GE(x, 26) << "the underline is under the word, not the picture";
            // Rows are scanned from the top, so the first differing pixel fixes the row, and a
            // difference in any later row fails the check below.
            if (underlineRow < 0) underlineRow = y;
            EXPECT_EQ(y, underlineRow);
            ++length;
        }
    // When the two faces are equal the row is still -1 and the length 0, so both checks fail. A
    // row above 16 lies in the lower half of the face.
    EXPECT_GT(underlineRow, 16);
    EXPECT_GE(length, 10);
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Resources, ButtonFaces, ::testing::ValuesIn(buttons),
                         [](const auto& info) { return std::string(info.param.name); });

// All four bounds are part of the area: 3, 3, 25, 28 covers 23 by 26 pixels.
bool Shows(const QImage& face, QRgb colour, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (face.pixel(x, y) == colour) return true;
    return false;
}

// The area ends at column 25, just before the column where the underline test lets the word begin.
// Each check for an absent colour is paired with one for a present colour on the same face, since
// an image that failed to load would lack both.
TEST(Resources, EachPictureShowsItsColours) {
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_TRUE(Shows(LoadResource("1200"), red, 3, 3, 25, 28)) << "red question mark";
    EXPECT_TRUE(Shows(LoadResource("1201"), green, 3, 3, 25, 28)) << "Go lamp lit green";
    EXPECT_FALSE(Shows(LoadResource("1201"), red, 3, 3, 25, 28)) << "Go's red lamp is dark";
    EXPECT_TRUE(Shows(LoadResource("1202"), red, 3, 3, 25, 28)) << "Stop lamp lit red";
    EXPECT_FALSE(Shows(LoadResource("1202"), green, 3, 3, 25, 28)) << "Stop's green is dark";
    EXPECT_TRUE(Shows(LoadResource("1203"), blue, 3, 3, 25, 28)) << "blue door";
}

TEST(Resources, IconIsA32By32ClockOnATransparentBackground) {
    const QImage icon = LoadResource("wendle");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            // Only fully transparent pixels skip the palette check.
            if (qAlpha(pixel) == 0)
                ++transparent;
            else
                EXPECT_TRUE(InClassicPalette(pixel)) << x << "," << y;
        }
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    // That is more than 200 of the icon's 1024 pixels, so clearing just the corners is not enough.
    EXPECT_GT(transparent, 200);
    // The clock's white face in the upper left quarter.
    EXPECT_EQ(icon.pixel(4, 11), qRgb(255, 255, 255));
    SaveEnlarged(icon, "wendle");
}

// A word has the same number as its up face, the control's id + 1000. The last two lookups show
// that the id after the last word and a bare control id both answer null.
TEST(Resources, ButtonWordsAreStringResources) {
    EXPECT_STREQ(FindStringResource(1200), "Help");
    EXPECT_STREQ(FindStringResource(1201), "Go");
    EXPECT_STREQ(FindStringResource(1202), "Stop");
    EXPECT_STREQ(FindStringResource(1203), "Exit");
    EXPECT_EQ(FindStringResource(1204), nullptr);
    EXPECT_EQ(FindStringResource(200), nullptr);
}

QString HelpPage() {
    QFile file(":/resources/wendle.html");
    // A page that cannot be opened comes back as an empty string, which the index test asserts
    // against.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(Resources, HelpIndexLinksReachTheirSections) {
    const QString page = HelpPage();
    ASSERT_FALSE(page.isEmpty());
    QSet<QString> anchors;
    // Anchors are gathered from the whole page first, so a link may point to a section further
    // down.
    for (const auto& match : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(page))
        anchors.insert(match.captured(1));
    int links = 0;
    // The pattern also takes an empty target, which then fails the check for '#' instead of going
    // unnoticed.
    for (const auto& match : QRegularExpression(R"re(<a href="([^"]*)")re").globalMatch(page)) {
        const QString target = match.captured(1);
        ASSERT_TRUE(target.startsWith('#')) << target.toStdString() << " leaves the page";
        // The '#' is dropped before the lookup: "#host" needs an anchor named "host".
        EXPECT_TRUE(anchors.contains(target.mid(1))) << target.toStdString();
        ++links;
    }
    // Without a least number the loop would pass on a page where the pattern matched no link.
    EXPECT_GE(links, 18);
    for (const char* section :
         {"host", "interval", "timezone", "user", "tovo", "daytime", "time", "hidden", "go", "stop",
          "exit", "help", "counters", "results", "clock", "settings"})
        EXPECT_TRUE(anchors.contains(section)) << section;
}

TEST(Resources, HelpIsSelfContainedAndNamesTheSettings) {
    const QString page = HelpPage();
    // Case is ignored here because HTML tags and attributes may be written in either case; the
    // texts below must appear exactly as written.
    for (const char* absent : {"<script", "<img", "http:", "https:", "src="})
        EXPECT_FALSE(page.contains(absent, Qt::CaseInsensitive)) << absent;
    for (const char* present : {"WENDLE.INI",
                                "[Default]",
                                "XDG_CONFIG_HOME",
                                "~/.config",
                                "PST8PDT",
                                "CAP_SYS_TIME",
                                "Setting the clock..",
                                "Clock not set:",
                                "Permission denied",
                                "Operation not permitted (no time service on the system bus)",
                                "No reply from",
                                "10060 CONNECTION TIMED OUT",
                                "Host",
                                "Interval",
                                "User",
                                "TZ",
                                "Alarm",
                                "GoMin",
                                "Hourly Rate",
                                "AutoStart",
                                "Service",
                                "port 23",
                                "port 13",
                                "port 37",
                                "port 17",
                                "port 79",
                                "port 11"})
        EXPECT_TRUE(page.contains(present)) << present;
}

TEST(Resources, HelpPageLaysOutAsRichText) {
    QTextDocument document;
    document.setHtml(HelpPage());
    // The width has to be set before the size is read: text wraps at 560, and the height of the
    // image follows from that.
    document.setTextWidth(560);
    EXPECT_TRUE(document.toPlainText().contains("Getting started"));
    EXPECT_FALSE(document.toPlainText().contains("<h2>")) << "shown as markup, not as text";
    QImage page(document.size().toSize(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the text is drawn over it.
    page.fill(Qt::white);
    QPainter painter(&page);
    document.drawContents(&painter);
    painter.end();
    const QString artefacts = ArtefactsDirectory();
    page.save(artefacts + "/help-page.png");
}

}  // namespace
