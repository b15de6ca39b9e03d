#pragma once

#include "platform/ui/phonewindow.h"
#include "platform/ui/uiviewcontroller.h"

#include <QPointer>
#include <QWidget>
#include <memory>

// A shown phone window with one plain root screen, and taps delivered the
// way a finger's are: through the window at a point of the phone screen,
// so that whatever lies on top there receives them.
class PhoneFixture
{
public:
    PhoneFixture();
    ~PhoneFixture();

    bool isExposed() const { return m_exposed; }
    PhoneWindow* window() const { return m_window.get(); }
    QWidget* screen() const { return m_window->screen(); }
    // The root screen's view (the application frame).
    QWidget* view() const;

    void tapScreenAt(const QPoint& pointOnScreen);
    // At the centre of the part of widget that the screen shows.
    void tap(const QWidget* widget);
    QPoint onScreen(const QWidget* widget, const QPoint& local) const;

private:
    std::unique_ptr<PhoneWindow> m_window;
    QPointer<UIViewController> m_root;
    bool m_exposed = false;
};
