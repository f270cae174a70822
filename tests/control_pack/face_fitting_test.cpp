// Bitmap faces fitted to smaller buttons keep their border and their picture: they shed
// plain gray first, then doubled lines, and leave the rest to be clipped.
#include "platform/control_pack/face_fitting.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>

namespace {

const QRgb outer = qRgb(0, 0, 0);
const QRgb light = qRgb(255, 255, 255);
const QRgb shadow = qRgb(128, 128, 128);
const QRgb face = qRgb(192, 192, 192);
const QRgb picture = qRgb(255, 0, 0);

// A face of the given size: a three-line border (black, white, gray), plain gray inside and
// a red picture of 4 x 2 pixels in the middle.
QImage MakeFace(int width, int height, bool withPicture = true) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(face);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            if (edge == 0) image.setPixel(x, y, outer);
            if (edge == 1) image.setPixel(x, y, light);
            if (edge == 2) image.setPixel(x, y, shadow);
        }
    }
    if (!withPicture) return image;
    for (int x = width / 2 - 2; x < width / 2 + 2; ++x) {
        for (int y = height / 2 - 1; y < height / 2 + 1; ++y) image.setPixel(x, y, picture);
    }
    return image;
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

// The border of a fitted face is the border of a face made at that size.
void ExpectWholeBorder(const QImage& fitted) {
    const QImage expected = MakeFace(fitted.width(), fitted.height(), false);
    for (int y = 0; y < fitted.height(); ++y) {
        for (int x = 0; x < fitted.width(); ++x) {
            const int edge = std::min({x, y, fitted.width() - 1 - x, fitted.height() - 1 - y});
            if (edge < 3) {
                ASSERT_EQ(fitted.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

struct FitCase {
    const char* name;
    QSize face;
    QSize button;
    QSize fitted;
};

TEST(FaceFitting, LargerFacesShedPlainGrayAndKeepBorderAndPicture) {
    const FitCase cases[] = {
        {"the real faces: 64 x 32 on 57 x 31", {64, 32}, {57, 31}, {57, 31}},
        {"only wider than the button", {40, 20}, {30, 20}, {30, 20}},
        {"only taller than the button", {40, 20}, {40, 12}, {40, 12}},
        {"a face that fits stays as it is", {40, 20}, {50, 30}, {40, 20}},
        {"a face too small for a border stays as it is", {7, 7}, {4, 4}, {7, 7}},
        {"down to border and picture alone", {40, 20}, {10, 8}, {10, 8}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = MakeFace(c.face.width(), c.face.height());
        const QImage fitted = platform::FitFace(original, c.button);
        EXPECT_EQ(fitted.size(), c.fitted);
        EXPECT_EQ(CountPixels(fitted, picture), CountPixels(original, picture));
        if (fitted.size() != original.size()) ExpectWholeBorder(fitted);
    }
}

TEST(FaceFitting, DoubledLinesGoOnceThePlainGrayIsGone) {
    // 12 x 10: a line of plain gray on each side of the picture inside the border.
    const QImage small = MakeFace(12, 10);
    const QImage shorter = platform::FitFace(small, QSize(12, 7));
    EXPECT_EQ(shorter.size(), QSize(12, 7));
    EXPECT_EQ(CountPixels(shorter, picture), 4);  // one of the picture's two rows went
    ExpectWholeBorder(shorter);
    const QImage narrower = platform::FitFace(small, QSize(7, 10));
    EXPECT_EQ(narrower.size(), QSize(7, 10));
    EXPECT_EQ(CountPixels(narrower, picture), 2);  // three of its four columns went
    ExpectWholeBorder(narrower);
}

TEST(FaceFitting, WhatCannotBeShedIsLeftForClipping) {
    // Once the plain gray and the doubled lines are gone, border and a one-pixel picture
    // remain, larger than the button: the painter clips that, centred.
    const QImage fitted = platform::FitFace(MakeFace(12, 10), QSize(5, 5));
    EXPECT_EQ(fitted.size(), QSize(7, 7));
    EXPECT_EQ(CountPixels(fitted, picture), 1);
    ExpectWholeBorder(fitted);
}

TEST(FaceFitting, PixmapsFitAsTheirImages) {
    const QImage original = MakeFace(64, 32);
    const QPixmap fitted = platform::FitFace(QPixmap::fromImage(original), QSize(57, 31));
    EXPECT_EQ(fitted.toImage().convertToFormat(QImage::Format_ARGB32),
              platform::FitFace(original, QSize(57, 31)));
}

}  // namespace
