#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class UINavigationController;

// A screen's controller. Its view is made on first use (loadView, then
// viewDidLoad) and the containers call the appearance hooks around every
// transition (will before, did after the animation). Geometry is in points.
class UIViewController : public QObject
{
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit UIViewController(QObject* parent = nullptr);
    ~UIViewController() override;

    QWidget* view();               // loads the view on first use
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Navigation items: widgets the navigation bar shows left and right of
    // the title while this screen is on top. The screen owns them (they die
    // with it); a replaced item is deleted later.
    QWidget* leftBarButtonItem() const { return m_left; }
    QWidget* rightBarButtonItem() const { return m_right; }
    void setLeftBarButtonItem(QWidget* item);
    void setRightBarButtonItem(QWidget* item);

    // The stack this screen is on, or null.
    UINavigationController* navigationController() const;
    // The container (stack or side drawer) this screen is shown in, or null.
    UIViewController* parentViewController() const { return m_parentController; }

    // Modal presentation: the presented screen covers the whole phone screen
    // below the status bar, above everything shown so far; nested
    // presentation is allowed. A screen that already presents one passes the
    // request on to the top of its chain. The presented screen belongs to
    // this one until it is dismissed.
    void presentViewController(UIViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the screen presented by this one with everything above it
    // (or, called on a presented screen or a screen inside one, that screen).
    // Dismissed screens are deleted later.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    UIViewController* presentedViewController() const { return m_presented; }
    UIViewController* presentingViewController() const { return m_presenting; }
    // Dismisses every modal screen of the key window, back to its root.
    static void dismissAllModalsFromRoot(bool animated);

    // The side drawer asks the visible screen before its left panel opens;
    // every screen but the home screen refuses.
    virtual bool allowsSideDrawerOpening() const { return false; }

    // Appearance hooks, called through begin/endAppearanceTransition.
    // Containers override them to pass them on to the screens they show.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // For containers: runs the will hook unless the screen is already in (or
    // going to) that state, and the matching did hook at the end.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    Appearance appearance() const { return m_appearance; }
    bool isOnScreen() const
    {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // Internal to the containers.
    void setNavigationControllerInternal(UINavigationController* nav);
    void setParentViewControllerInternal(UIViewController* parent) { m_parentController = parent; }
    // Set once the screen has been popped or dismissed: answers for it are dropped.
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing)
    {
        m_closing = closing;
        setProperty("tumopayClosing", closing);   // read by the request exchange, which cannot see this class
    }

Q_SIGNALS:
    void titleChanged(const QString& title);
    void navigationItemsChanged();

protected:
    // Builds m_view; the default is a plain white widget of the application
    // frame size. Subclasses either override loadView or fill the view in
    // viewDidLoad.
    virtual void loadView();
    virtual void viewDidLoad() {}
    void setView(QWidget* view);

private:
    friend class ModalPresenter;
    void replaceItem(QPointer<QWidget>& slot, QWidget* item);
    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    QPointer<UINavigationController> m_nav;
    QPointer<UIViewController> m_parentController;
    QPointer<UIViewController> m_presented;
    QPointer<UIViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    bool m_closing = false;
    bool m_loading = false;
};
