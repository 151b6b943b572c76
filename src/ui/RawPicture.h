#pragma once
#include <QByteArray>
#include <QColorSpace>
#include <QImage>

// A picture compiled into the program as its decoded pixels (made from the
// PNGs in resources/ by the build tool picture_source), in the layout a
// pixmap keeps on a true-colour screen, so that showing it costs no decoding
// and no conversion: the start-up's first paint does not wait for a PNG.
struct RawPicture {
    int width, height, bytesPerLine;
    int format;               // a QImage::Format of 32 bits a pixel, without a palette
    const char* colourSpace;  // its ICC profile, as the PNG gave it
    int colourSpaceSize;
    const unsigned char* bits;
};

// The picture as an image on its compiled pixels (no copy, read-only).
inline QImage ImageOf(const RawPicture& picture) {
    QImage image(picture.bits, picture.width, picture.height, picture.bytesPerLine,
                 static_cast<QImage::Format>(picture.format));
    if (picture.colourSpaceSize > 0)
        image.setColorSpace(
            QColorSpace::fromIccProfile(QByteArray::fromRawData(picture.colourSpace, picture.colourSpaceSize)));
    return image;
}

// The pictures the window shows at scale 1: the globe (32 x 32, and the
// window icon's 16, 24, 48 and 64) and the splash (468 x 414).
extern const RawPicture GlobeRaw, Globe16Raw, Globe24Raw, Globe48Raw, Globe64Raw, SplashRaw;
