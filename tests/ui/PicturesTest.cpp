// The pictures at the screen's scale: the old bitmaps at 1, and on scaled
// screens pictures with as many pixels as the screen gives them.
#include <gtest/gtest.h>
#include <QImage>
#include <algorithm>
#include <cmath>
#include "ui/Pictures.h"

namespace {

// Mean difference per channel (0..255) of two pictures of one size, colours
// weighed by their opacity (a clear pixel has no colour).
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * x.width() * x.height());
}

// How much a picture changes from pixel to pixel: a bitmap blown up to twice
// its size repeats its pixels in pairs and changes half as often.
int Edges(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int edges = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 1; column < image.width(); ++column)
            if (image.pixel(column, row) != image.pixel(column - 1, row)) ++edges;
    return edges;
}

TEST(Pictures, AtScaleOneAreTheOldBitmaps) {
    ASSERT_EQ(GlobePicture(1).size(), QSize(32, 32));
    ASSERT_EQ(SplashPicture(1).size(), QSize(468, 414));
    EXPECT_EQ(MeanDifference(GlobePicture(1).toImage(), QImage(QStringLiteral(":/images/globe.png"))), 0);
    EXPECT_EQ(MeanDifference(SplashPicture(1).toImage(), QImage(QStringLiteral(":/images/splash.png"))), 0);
}

TEST(Pictures, OnScaledScreensHaveADevicePixelForEveryScreenPixel) {
    const struct {
        qreal scale;
        QSize globe, splash;
    } cases[] = {
        {1.5, {48, 48}, {702, 621}},
        {2, {64, 64}, {936, 828}},
        {3, {96, 96}, {1404, 1242}},
    };
    const QImage globe1 = QImage(QStringLiteral(":/images/globe.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage splash1 = QImage(QStringLiteral(":/images/splash.png")).convertToFormat(QImage::Format_ARGB32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const QPixmap globe = GlobePicture(c.scale);
        const QPixmap splash = SplashPicture(c.scale);
        EXPECT_EQ(globe.size(), c.globe);
        EXPECT_EQ(splash.size(), c.splash);
        EXPECT_EQ(globe.deviceIndependentSize(), QSizeF(32, 32));
        EXPECT_EQ(splash.deviceIndependentSize(), QSizeF(468, 414));
        // The same pictures: brought back to scale 1, they look like the bitmaps.
        const QImage globeBack = globe.toImage().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage splashBack = splash.toImage().scaled(468, 414, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(globeBack, globe1), 15);  // the bitmap has 256 colours
        EXPECT_LT(MeanDifference(splashBack, splash1), 12);
        // Sharp: more detail than the scale-one bitmap blown up to the same size.
        const QImage globeBlownUp = globe1.scaled(c.globe);
        const QImage splashBlownUp = splash1.scaled(c.splash);
        EXPECT_GT(Edges(globe.toImage()), Edges(globeBlownUp) * 11 / 10);
        EXPECT_GT(Edges(splash.toImage()), Edges(splashBlownUp) * 11 / 10);
    }
}

TEST(Pictures, TheWindowIconHasTheBarSizes) {
    const QIcon icon = GlobeIcon();
    const QImage globe1 = QImage(QStringLiteral(":/images/globe.png")).convertToFormat(QImage::Format_ARGB32);
    for (int size : {16, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage picture = icon.pixmap(size, size).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The same globe: brought to the smaller of the two sizes, it looks
        // like the window's bitmap.
        const QSize common(std::min(size, 32), std::min(size, 32));
        EXPECT_LT(MeanDifference(picture.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                 globe1.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                  15);
    }
    EXPECT_EQ(MeanDifference(icon.pixmap(32, 32).toImage(), globe1), 0) << "the bitmap at its own size";
    EXPECT_GT(Edges(icon.pixmap(64, 64).toImage()), Edges(globe1.scaled(64, 64)) * 11 / 10) << "drawn, not blown up";
}

}  // namespace
