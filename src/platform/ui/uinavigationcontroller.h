#pragma once

#include "platform/ui/uiviewcontroller.h"

#include <QList>
#include <QPointer>

class QAbstractAnimation;
class QVariantAnimation;
class UINavigationBar;

// A stack of screens under a 44-point bar that draws "common_img_navBar.png",
// the top screen's title and its navigation items. The stack owns its
// screens: a popped screen is deleted (deleteLater) once it has disappeared.
// Appearance hooks reach the screens while the stack itself is on screen
// (shown by the window, a container or a presentation); a change made while
// it is not takes effect without them.
class UINavigationController : public UIViewController
{
    Q_OBJECT
public:
    explicit UINavigationController(UIViewController* root, QObject* parent = nullptr);
    ~UINavigationController() override;

    // Ignored for null or for a screen already on the stack.
    void pushViewController(UIViewController* controller, bool animated);
    // Each returns the screens taken off (deleted later), top last; the
    // root always stays.
    UIViewController* popViewControllerAnimated(bool animated);
    QList<UIViewController*> popToRootViewControllerAnimated(bool animated);
    QList<UIViewController*> popToViewController(UIViewController* controller, bool animated);

    QList<UIViewController*> viewControllers() const;
    UIViewController* topViewController() const;
    UIViewController* visibleViewController() const;   // top, or what it presents

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    UINavigationBar* navigationBar() const { return m_bar; }
    // True while a push, pop or bar animation runs.
    bool isAnimating() const;

    // Duration of every animated transition, in milliseconds.
    static constexpr int kAnimationMs = 300;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(UIViewController* controller);
    void finishTransition();
    void updateBar();
    void layoutViews();
    QRect contentRect() const;
    void placeView(UIViewController* controller);
    void transition(UIViewController* from, UIViewController* to, bool forward, bool animated,
                    const QList<UIViewController*>& removed);

    QList<QPointer<UIViewController>> m_stack;
    UINavigationBar* m_bar = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QAbstractAnimation> m_transition;
    QPointer<QVariantAnimation> m_barAnimation;
    int m_barVisible = 44;   // points of the bar showing
    bool m_barHidden = false;
};
