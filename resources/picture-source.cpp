// A build tool: writes a picture as C++ source, its pixels exactly as Qt
// decodes them and in the layout a pixmap keeps on a true-colour screen, so
// that the program starts without decoding a PNG or converting its pixels
// (see src/ui/RawPicture.h). Usage: picture_source PICTURE NAME OUTPUT.cpp
#include <QFile>
#include <QColorSpace>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PICTURE NAME OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // A 256-colour picture made a pixmap is converted to true colour, pixel
    // by pixel, every time the program starts: for the splash that was more
    // than two milliseconds before its window could be shown. The colours
    // stay exactly those of the picture.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QByteArray out;
    out += "// Made from " + QByteArray(argv[1]).mid(QByteArray(argv[1]).lastIndexOf('/') + 1) +
           " by picture_source while building: not to be edited.\n";
    out += "#include \"ui/RawPicture.h\"\n\nnamespace {\n";
    out += "const char colourSpace[] = {";
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    for (const char byte : icc) out += QByteArray::number(static_cast<int>(byte)) + ',';
    if (icc.isEmpty()) out += '0';
    out += "};\nalignas(16) const unsigned char bits[] = {";
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.constBits());
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i) {
        if (i % 32 == 0) out += '\n';
        out += QByteArray::number(bytes[i]) + ',';
    }
    out += "};\n}  // namespace\n\n";
    out += "extern const RawPicture " + QByteArray(argv[2]) + " = {" + QByteArray::number(image.width()) + ", " +
           QByteArray::number(image.height()) + ", " + QByteArray::number(image.bytesPerLine()) + ", " +
           QByteArray::number(static_cast<int>(image.format())) + ", colourSpace, " + QByteArray::number(icc.size()) +
           ", bits};\n";
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
