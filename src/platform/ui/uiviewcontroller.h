#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class UINavigationController;

// A screen's controller. Its view is made on first use (loadView, then
// viewDidLoad) and the containers call the appearance hooks around every
// transition. Geometry is in points.
class UIViewController : public QObject
{
    Q_OBJECT
public:
    explicit UIViewController(QObject* parent = nullptr);
    ~UIViewController() override;

    QWidget* view();               // loads the view on first use
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Navigation items: widgets the navigation bar shows left and right of
    // the title while this screen is on top. The bar takes ownership.
    QWidget* leftBarButtonItem() const { return m_left; }
    QWidget* rightBarButtonItem() const { return m_right; }
    void setLeftBarButtonItem(QWidget* item);
    void setRightBarButtonItem(QWidget* item);

    // The stack this screen is on, or null.
    UINavigationController* navigationController() const;

    // Modal presentation: the presented screen covers the whole phone screen
    // above this one's container; nested presentation is allowed.
    void presentViewController(UIViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the screen presented by this one (or, called on a presented
    // screen, that screen itself).
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    UIViewController* presentedViewController() const { return m_presented; }
    UIViewController* presentingViewController() const { return m_presenting; }

    // The side drawer asks the visible screen before its left panel opens;
    // every screen but the home screen refuses.
    virtual bool allowsSideDrawerOpening() const { return false; }

    // Appearance hooks, called by containers.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // Internal to the containers.
    void setNavigationControllerInternal(UINavigationController* nav) { m_nav = nav; }
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    void navigationItemsChanged();

protected:
    // Builds m_view; the default is a plain widget of the application frame
    // size. Subclasses either override loadView or fill the view in viewDidLoad.
    virtual void loadView();
    virtual void viewDidLoad() {}
    void setView(QWidget* view);

private:
    friend class ModalPresenter;
    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    QPointer<UINavigationController> m_nav;
    QPointer<UIViewController> m_presented;
    QPointer<UIViewController> m_presenting;
    bool m_closing = false;
};
