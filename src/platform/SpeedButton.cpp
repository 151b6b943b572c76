/*
 * Keeps a button's down state in down_, apart from Qt's own checked state. A left-button release
 * inside the button reaches Click, which settles the group first and then runs OnClick.
 */
#include "platform/SpeedButton.h"
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setCheckable(false);
}

void TSpeedButton::SetDown(bool down) {
    if (down_ == down) return;
    down_ = down;
    update();
}

std::vector<TSpeedButton*> TSpeedButton::Group() const {
    std::vector<TSpeedButton*> group;
    if (!parentWidget() || GroupIndex == 0) return group;
    // Only direct children of the same parent count, so equal GroupIndex values under different
    // parents do not affect each other.
    for (auto* sibling : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
        if (sibling != this && sibling->GroupIndex == GroupIndex) group.push_back(sibling);
    return group;
}

void TSpeedButton::Click() {
    if (!isEnabled()) return;
    if (GroupIndex != 0) {
        // Without AllowAllUp a button that is already down stays down, yet OnClick still runs.
        if (down_) {
            if (AllowAllUp) SetDown(false);
        } else {
            for (auto* other : Group()) other->SetDown(false);
            SetDown(true);
        }
    }
    if (OnClick) OnClick();
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && inside) Click();
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button is not checkable, so the style learns of down_ only through these flags.
    if (down_) option.state |= QStyle::State_Sunken | QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
