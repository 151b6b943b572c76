/*
 * Builds the splash: a fixed 450 by 376 window whose 473 by 377 label, anchored top left,
 * overhangs its right and bottom edges.
 */
#include "ui/Unit2.h"
#include <QLabel>
#include "ui/Pictures.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(450, 376);
    move(174, 163);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 473, 377);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(SplashPicture(devicePixelRatioF()));
}
