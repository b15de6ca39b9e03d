#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class HomeViewController;
class PhoneWindow;
class SettingViewController;
class SideDrawerController;
class UINavigationController;

// The application object: runs the launch in its fixed order, builds the
// one window (a side drawer with the home navigation stack in the centre
// and the settings menu on the left) and reports the end of the process.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // How long termination waits for the last usage reports to go out.
    static constexpr int kTerminationFlushMs = 1500;

    // Did finish launching; always true.
    bool application(const QVariantMap& launchOptions = {});
    void applicationWillTerminate();
    // The other life-cycle events do nothing.
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}

    PhoneWindow* window() const { return m_window.get(); }
    UINavigationController* centerController() const;
    SettingViewController* leftController() const;
    SideDrawerController* drawerController() const;
    HomeViewController* homeViewController() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<PhoneWindow> m_window;
    QPointer<SettingViewController> m_leftController;
    QPointer<UINavigationController> m_centerController;
    QPointer<SideDrawerController> m_drawerController;
    QPointer<HomeViewController> m_homeViewController;
};
