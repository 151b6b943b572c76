#pragma once
#include <QWidget>

class QLabel;

// The splash window: frameless, always on top, at a fixed place on the
// screen, showing the credit picture cut by the window's edges.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    QLabel* Image1 = nullptr;
};
