#pragma once
#include <QIcon>
#include <QPixmap>

// The program's two pictures, drawn for the screen's scale (device pixels
// per window pixel): at 1 they are the old program's bitmaps, pixel for
// pixel; on scaled screens the globe is drawn from its scalable picture and
// the splash comes from its picture at twice the size, so neither is a
// small bitmap blown up.
QPixmap GlobePicture(qreal devicePixelRatio);   // 32 x 32 window pixels
QPixmap SplashPicture(qreal devicePixelRatio);  // 468 x 414 window pixels
// The window icon: the globe at the sizes of title bars and task bars.
QIcon GlobeIcon();
