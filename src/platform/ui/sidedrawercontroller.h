#pragma once

#include "platform/ui/uiviewcontroller.h"

#include <QPointer>

class QAbstractAnimation;

// The events the side drawer sends to the centre's visible screen.
class SideDrawerDelegate
{
public:
    virtual ~SideDrawerDelegate() = default;
    virtual bool sideDrawerWillOpenLeftPanel() { return true; }   // false refuses
    virtual void sideDrawerDidOpenLeftPanel() {}
    virtual bool sideDrawerWillCloseLeftPanel() { return true; }  // false refuses
    virtual void sideDrawerDidCloseLeftPanel() {}
    virtual void sideDrawerCenterShown() {}
};

// A container with a centre screen and a left panel that lies under it; the
// centre slides right by kOpenOffset to show the panel. Before opening it
// asks the centre's visible screen (allowsSideDrawerOpening, then its
// SideDrawerDelegate if it has one). The events come in this order: will
// open, did open; will close, did close, centre shown. While the panel is
// open the centre counts as disappeared and the panel as appeared.
class SideDrawerController : public UIViewController
{
    Q_OBJECT
public:
    SideDrawerController(UIViewController* center, UIViewController* left, QObject* parent = nullptr);
    ~SideDrawerController() override;

    UIViewController* centerController() const { return m_center; }
    UIViewController* leftController() const { return m_left; }

    // The state asked for last; an animation may still be on its way there.
    bool isLeftPanelOpen() const { return m_open; }
    bool isAnimating() const;
    void toggleLeftPanel();
    // Each returns false when the visible screen refuses (or nothing changes).
    bool openLeftPanel(bool animated = true);
    bool closeLeftPanel(bool animated = true);

    // How far the centre slides to the right when the panel is open.
    static constexpr int kOpenOffset = 270;
    static constexpr int kAnimationMs = 250;

    static SideDrawerController* shared();   // the live one, if any

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SideDrawerDelegate* visibleDelegate() const;
    UIViewController* visibleCenterScreen() const;
    UIViewController* shownController() const { return m_open ? m_left.data() : m_center.data(); }
    void finishTransition();
    void slideCenter(int toX, bool animated, std::function<void()> done);
    void layoutViews();

    QPointer<UIViewController> m_center;
    QPointer<UIViewController> m_left;
    QPointer<QAbstractAnimation> m_transition;
    bool m_open = false;
};
