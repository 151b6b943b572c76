#include "ui/Unit2.h"
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <future>
#include <optional>

namespace {

const QString splashPicture = QStringLiteral(":/images/splash.png");

// The picture being decoded since PreparePicture(), taken by the first splash.
std::optional<std::future<QImage>>& PreparedPicture() {
    static std::optional<std::future<QImage>> picture;
    return picture;
}

QPixmap Picture() {
    auto& prepared = PreparedPicture();
    if (!prepared) return QPixmap(splashPicture);
    const QImage image = prepared->get();
    prepared.reset();
    return QPixmap::fromImage(image);
}

}  // namespace

void TForm2::PreparePicture() {
    if (!PreparedPicture())
        PreparedPicture() = std::async(std::launch::async, [] { return QImage(splashPicture); });
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(450, 376);
    move(174, 163);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 473, 377);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(Picture());
}
