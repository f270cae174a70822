// The desktop icons drawn from the program's icon art: each theme size is the art scaled pixel
// for pixel, never blurred, and whole multiples of the art repeat each of its pixels exactly.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

const char* const iconName = "io.github.wendle16.Wendle16";

QImage Art() {
    return QImage(QStringLiteral(WENDLE_SOURCE_DIR "/resources/wendle.xpm"))
        .convertToFormat(QImage::Format_ARGB32);
}

// The build's icons; the tests run in the build folder.
QImage Icon(int size) {
    return QImage(QStringLiteral("desktop/icons/%1x%1/apps/%2.png").arg(size).arg(iconName))
        .convertToFormat(QImage::Format_ARGB32);
}

// Fully transparent pixels may differ in the colour they carry.
QRgb Seen(QRgb pixel) {
    return qAlpha(pixel) == 0 ? 0 : pixel;
}

class ThemeSize : public ::testing::TestWithParam<int> {};

TEST_P(ThemeSize, EveryPixelIsAPixelOfTheArtBeneathIt) {
    const QImage art = Art();
    ASSERT_FALSE(art.isNull());
    const int size = GetParam();
    const QImage icon = Icon(size);
    ASSERT_FALSE(icon.isNull()) << "no icon at " << size;
    ASSERT_EQ(icon.size(), QSize(size, size));
    const int artSize = art.width();
    int strays = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The art pixels this icon pixel covers, edges included.
            const int left = x * artSize / size, right = ((x + 1) * artSize - 1) / size;
            const int top = y * artSize / size, bottom = ((y + 1) * artSize - 1) / size;
            bool found = false;
            for (int artY = top; artY <= bottom && !found; ++artY)
                for (int artX = left; artX <= right && !found; ++artX)
                    found = Seen(art.pixel(artX, artY)) == Seen(icon.pixel(x, y));
            if (!found) ++strays;
        }
    }
    EXPECT_EQ(strays, 0) << "pixels of the " << size << " px icon match no art pixel beneath";
}

INSTANTIATE_TEST_SUITE_P(Icons, ThemeSize, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

TEST(Icons, WholeMultiplesRepeatEachArtPixelExactly) {
    const QImage art = Art();
    for (const int size : {32, 64, 128, 256}) {
        const QImage icon = Icon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        const int factor = size / art.width();
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (Seen(icon.pixel(x, y)) != Seen(art.pixel(x / factor, y / factor))) ++wrong;
        EXPECT_EQ(wrong, 0) << "at " << size << " px";
    }
}

}  // namespace
