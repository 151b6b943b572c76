#pragma once
#include <QLineEdit>

// An edit that holds only characters Windows-1252 can store: typed or pasted
// characters outside it are dropped at once, where the user sees it.
class Windows1252Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Windows1252Edit(QWidget* parent = nullptr);
};
