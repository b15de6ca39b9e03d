#pragma once

#include <QPointer>
#include <QWidget>

class UIViewController;

// The phone: a 320-point-wide screen with a 20-point status bar; the root
// screen fills the application frame and modal screens cover it. One per
// process, the "key window". Simulator controls live beside the screen, not
// on it (see SimulatorPanel).
class PhoneWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    static PhoneWindow* keyWindow();

    // The phone screen area (320 x height points, status bar included):
    // overlays "over the window" are children of this widget.
    QWidget* screen() const { return m_screen; }

    void setRootViewController(UIViewController* root);
    UIViewController* rootViewController() const { return m_root; }

    // The layer that holds modal screens, above the root.
    QWidget* modalLayer() const;

    // The window of the desktop that shows the phone (and the simulator panel).
    QWidget* desktopWindow();

private:
    QWidget* m_screen;
    QPointer<UIViewController> m_root;
};
