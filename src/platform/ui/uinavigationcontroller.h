#pragma once

#include "platform/ui/uiviewcontroller.h"

#include <QList>

class UINavigationBar;

// A stack of screens under a 44-point bar that draws "common_img_navBar.png",
// the top screen's title and its navigation items. The stack owns its
// screens: a popped screen is deleted (deleteLater) once it has disappeared.
class UINavigationController : public UIViewController
{
    Q_OBJECT
public:
    explicit UINavigationController(UIViewController* root, QObject* parent = nullptr);
    ~UINavigationController() override;

    void pushViewController(UIViewController* controller, bool animated);
    UIViewController* popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    void popToViewController(UIViewController* controller, bool animated);

    QList<UIViewController*> viewControllers() const;
    UIViewController* topViewController() const;
    UIViewController* visibleViewController() const;   // top, or what it presents

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    UINavigationBar* navigationBar() const { return m_bar; }

    // Duration of every animated transition, in milliseconds.
    static constexpr int kAnimationMs = 300;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;

private:
    struct Private;
    Private* d;
    UINavigationBar* m_bar = nullptr;
    bool m_barHidden = false;
};
