#include "ui/Pictures.h"
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include "ui/RawPicture.h"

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
    if (devicePixelRatio <= 1) return QPixmap::fromImage(ImageOf(GlobeRaw));
    QPixmap picture = RenderGlobe(Scaled(GlobeSize, devicePixelRatio));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QPixmap SplashPicture(qreal devicePixelRatio) {
    if (devicePixelRatio <= 1) return QPixmap::fromImage(ImageOf(SplashRaw));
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

QIcon GlobeIcon() {
    // The sizes of title bars and task bars, as bitmaps drawn beforehand from
    // the same globe (packaging/make-icons.sh): the window system is handed
    // every one of them when a window is made, and drawing them then from
    // the scalable picture cost a seventh of the start-up. They are compiled
    // in decoded, as the pictures above: decoding their PNGs cost another
    // tenth. A desktop takes larger ones from the installed icon.
    QIcon icon;
    for (const RawPicture* size : {&Globe16Raw, &Globe24Raw, &Globe48Raw, &Globe64Raw, &GlobeRaw})
        icon.addPixmap(QPixmap::fromImage(ImageOf(*size)));
    return icon;
}
