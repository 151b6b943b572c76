#include "ui/Pictures.h"
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {

const QSize GlobeSize(32, 32);
const QSize SplashSize(468, 414);

QSize Scaled(QSize size, qreal ratio) {
    return {static_cast<int>(std::lround(size.width() * ratio)), static_cast<int>(std::lround(size.height() * ratio))};
}

QPixmap RenderGlobe(QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QStringLiteral(":/images/globe.svg")).render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

QPixmap GlobePicture(qreal devicePixelRatio) {
    if (devicePixelRatio <= 1) return QPixmap(QStringLiteral(":/images/globe.png"));
    QPixmap picture = RenderGlobe(Scaled(GlobeSize, devicePixelRatio));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QPixmap SplashPicture(qreal devicePixelRatio) {
    if (devicePixelRatio <= 1) return QPixmap(QStringLiteral(":/images/splash.png"));
    // The picture drawn at twice the size, brought to the screen's exact
    // scale (at 2 it is used as it is).
    // In true colour first: Qt 6.4 crashes scaling a 256-colour picture smoothly.
    const QImage twice =
        QImage(QStringLiteral(":/images/splash@2x.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize pixels = Scaled(SplashSize, devicePixelRatio);
    QPixmap picture = QPixmap::fromImage(
        twice.size() == pixels ? twice : twice.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

namespace {

// The globe drawn only when a desktop asks for a size: the bitmap at
// 32 x 32, the scalable picture at any other size. Nothing is drawn while
// the window is built.
class GlobeIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return size == GlobeSize ? QPixmap(QStringLiteral(":/images/globe.png")) : RenderGlobe(size);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }
    // The window system is handed every size listed here when a window is
    // made, each one drawn then: the sizes of title bars and task bars, not
    // the large ones (a desktop takes those from the installed icon). Drawing
    // 128 and 256 as well took a third of the start-up.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, GlobeSize, {48, 48}, {64, 64}};
    }
    QIconEngine* clone() const override { return new GlobeIconEngine; }
};

}  // namespace

QIcon GlobeIcon() { return QIcon(new GlobeIconEngine); }
