#pragma once

#include "platform/ui/uiviewcontroller.h"

// The events the side drawer sends to the centre's visible screen.
class SideDrawerDelegate
{
public:
    virtual ~SideDrawerDelegate() = default;
    virtual bool sideDrawerWillOpenLeftPanel() { return true; }   // false refuses
    virtual void sideDrawerDidOpenLeftPanel() {}
    virtual bool sideDrawerWillCloseLeftPanel() { return true; }
    virtual void sideDrawerDidCloseLeftPanel() {}
    virtual void sideDrawerCenterShown() {}
};

// A container with a centre screen and a left panel that slides out from
// under it. Before opening it asks the centre's visible screen
// (allowsSideDrawerOpening, then its SideDrawerDelegate if it has one).
class SideDrawerController : public UIViewController
{
    Q_OBJECT
public:
    SideDrawerController(UIViewController* center, UIViewController* left, QObject* parent = nullptr);

    UIViewController* centerController() const { return m_center; }
    UIViewController* leftController() const { return m_left; }

    bool isLeftPanelOpen() const { return m_open; }
    void toggleLeftPanel();
    void openLeftPanel(bool animated = true);
    void closeLeftPanel(bool animated = true);

    // How far the centre slides to the right when the panel is open.
    static constexpr int kOpenOffset = 270;
    static constexpr int kAnimationMs = 250;

    static SideDrawerController* shared();   // the live one, if any

protected:
    void loadView() override;

private:
    SideDrawerDelegate* visibleDelegate() const;
    UIViewController* visibleCenterScreen() const;
    UIViewController* m_center;
    UIViewController* m_left;
    bool m_open = false;
    bool m_moving = false;
};
