#pragma once

#include <QPointer>
#include <QWidget>

class ModalPresenter;
class QMenuBar;
class PhoneStatusBar;
class QVBoxLayout;
class UIViewController;

// The phone: a 320-point-wide screen with a 20-point status bar; the root
// screen fills the application frame and modal screens cover it. One per
// process, the "key window". Simulator controls live beside the screen, not
// on it, in simulatorPanelArea().
class PhoneWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    // The first window made and still alive.
    static PhoneWindow* keyWindow();

    // The phone screen area (320 x height points, status bar included):
    // overlays "over the window" are children of this widget.
    QWidget* screen() const { return m_screen; }
    PhoneStatusBar* statusBar() const { return m_statusBar; }

    // The window takes the root (and deletes a previous one later); its view
    // fills the application frame.
    void setRootViewController(UIViewController* root);
    UIViewController* rootViewController() const;

    // The layer that holds modal screens, above the root.
    QWidget* modalLayer() const { return m_modalLayer; }
    ModalPresenter* modalPresenter() const { return m_presenter; }
    // Dismisses every modal screen back to the root.
    void dismissAllModals(bool animated);

    // The window of the desktop that shows the phone (and the simulator panel).
    QWidget* desktopWindow();

    // Right of the phone screen; empty (and narrow) until someone adds to it.
    QWidget* simulatorPanelArea() const { return m_panel; }
    QVBoxLayout* simulatorPanelLayout() const { return m_panelLayout; }
    void addSimulatorWidget(QWidget* widget);

    // Puts the desktop window at the top of column `column` (from 0) of
    // `columns` equal columns of its screen's free area, centred in it: two
    // phones stand side by side.
    void placeInColumn(int column, int columns);

    // The window's menu bar above phone and panel, made on first use.
    QMenuBar* menuBar();
    static constexpr int kMenuBarHeight = 30;
    // Around the simulator panel, on each side.
    static constexpr int kPanelMargin = 8;

private:
    QWidget* m_screen;
    PhoneStatusBar* m_statusBar;
    QWidget* m_rootHost;
    QWidget* m_modalLayer;
    QWidget* m_panel;
    QVBoxLayout* m_panelLayout;
    ModalPresenter* m_presenter;
    QMenuBar* m_menuBar = nullptr;
    QPointer<UIViewController> m_root;
};
