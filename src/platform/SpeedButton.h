#pragma once
#include <QToolButton>
#include <functional>
#include <vector>

// A flat button that can stay down. Buttons with the same group index form a
// group in which at most one is down; with AllowAllUp, pressing the button
// that is down raises it. Down changes first, then OnClick runs.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    int GroupIndex = 0;
    bool AllowAllUp = false;
    std::function<void()> OnClick;

    bool Down() const { return down_; }
    void SetDown(bool down);
    // What a mouse press does: the group rule, then the click handler.
    // Does nothing when the button is disabled.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TSpeedButton*> Group() const;
    bool down_ = false;
};
