// The mode buttons' group: at most one down, the down one raised by a press,
// Down first and the handler after, disabled buttons deaf.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/SpeedButton.h"

namespace {

// Drives a group of three buttons by direct calls to Click() and by mouse events sent straight to
// the widget. The fixture's handlers note which button was clicked and how the whole group stood
// at that moment. Each test compares that record, and the state left behind, with strings such as
// "uDu", one letter per button.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The point (5, 5) lies inside the fixture's 40 by 25 buttons, so press and release make a click.
void MouseClick(QWidget* widget) {
    Mouse(widget, QEvent::MouseButtonPress, QPoint(5, 5));
    Mouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5));
}

class SpeedButtonTest : public ::testing::Test {
protected:
    // The buttons are children of parent, which deletes them, so the vector holds plain pointers.
    // They stand side by side at x 10, 60 and 110.
    SpeedButtonTest() {
        for (int i = 0; i < 3; ++i) {
            auto* button = new TSpeedButton(&parent);
            button->GroupIndex = 1;
            button->AllowAllUp = true;
            button->setGeometry(10 + 50 * i, 10, 40, 25);
            // DownStates() runs inside the handler, so the record shows the group as the handler
            // finds it, not as it ends up.
            button->OnClick = [this, i] { clicks.push_back({i, DownStates()}); };
            buttons.push_back(button);
        }
        other = new TSpeedButton(&parent);  // group 0: not in the group
    }
    std::string DownStates() const {
        std::string states;
        for (auto* button : buttons) states += button->Down() ? 'D' : 'u';
        return states;
    }
    struct Click {
        int button;
        std::string downWhenHandled;
    };
    QWidget parent;
    std::vector<TSpeedButton*> buttons;
    TSpeedButton* other = nullptr;
    std::vector<Click> clicks;
};

TEST_F(SpeedButtonTest, PressesFollowTheGroupRule) {
    struct Case {
        std::vector<int> presses;
        std::string after;
    };
    // Presses 0, 1, 2, 0 each raise the button before them and end at "Duu". Three presses on
    // button 1 go down, up, down: "uDu".
    const Case cases[] = {
        {{}, "uuu"},        {{0}, "Duu"},          {{0, 2}, "uuD"},  // pressing an up button raises the down one
        {{1, 1}, "uuu"},                                             // pressing the down button raises it: none down
        {{1, 1, 1}, "uDu"}, {{0, 1, 2, 0}, "Duu"},
    };
    for (const Case& c : cases) {
        for (auto* button : buttons) button->SetDown(false);
        // Emptied after the buttons are raised, so only this case's presses are counted.
        clicks.clear();
        for (int index : c.presses) buttons[index]->Click();
        EXPECT_EQ(DownStates(), c.after);
        ASSERT_EQ(clicks.size(), c.presses.size());
        if (!clicks.empty()) EXPECT_EQ(clicks.back().downWhenHandled, c.after) << "Down changes before the handler";
    }
}

TEST_F(SpeedButtonTest, MouseClickPressesAndDisabledButtonsIgnoreIt) {
    parent.show();
    MouseClick(buttons[1]);
    EXPECT_EQ(DownStates(), "uDu");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, 1);

    buttons[2]->setEnabled(false);
    MouseClick(buttons[2]);
    buttons[2]->Click();
    EXPECT_EQ(DownStates(), "uDu");
    EXPECT_EQ(clicks.size(), 1u);

    // A press released outside the button is no click.
    Mouse(buttons[0], QEvent::MouseButtonPress, QPoint(5, 5));
    // The same button gets the release, but at x 200, far beyond its width of 40.
    Mouse(buttons[0], QEvent::MouseButtonRelease, QPoint(200, 5));
    EXPECT_EQ(DownStates(), "uDu");
}

TEST_F(SpeedButtonTest, ButtonOutsideTheGroupLeavesItAlone) {
    buttons[0]->Click();
    other->Click();
    EXPECT_EQ(DownStates(), "Duu");
    EXPECT_FALSE(other->Down());
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
}

}  // namespace
