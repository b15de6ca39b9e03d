/*
 * Puts up a phone window with one root controller, notes whether it was exposed, and sends taps to
 * the native window so that Qt picks the receiving widget.
 */
#include "phonefixture.h"

#include <QTest>
#include <QWindow>

PhoneFixture::PhoneFixture() : m_window(std::make_unique<PhoneWindow>())
{
    m_root = new UIViewController;
    m_window->setRootViewController(m_root);
    m_window->show();
    m_exposed = QTest::qWaitForWindowExposed(m_window.get());
}

PhoneFixture::~PhoneFixture() = default;

QWidget* PhoneFixture::view() const
{
    return m_root ? m_root->view() : nullptr;
}

QPoint PhoneFixture::onScreen(const QWidget* widget, const QPoint& local) const
{
    return widget->mapTo(screen(), local);
}

void PhoneFixture::tapScreenAt(const QPoint& pointOnScreen)
{
    QWidget* top = screen()->window();
    const QPoint inWindow = screen()->mapTo(top, pointOnScreen);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

void PhoneFixture::tap(const QWidget* widget)
{
    QRect visible(onScreen(widget, QPoint(0, 0)), widget->size());
    // Trims the rectangle by each ancestor up to the phone screen, so a widget partly scrolled out
    // of view is tapped where it shows.
    for (const QWidget* p = widget->parentWidget(); p && p != screen(); p = p->parentWidget())
        visible &= QRect(onScreen(p, QPoint(0, 0)), p->size());
    tapScreenAt(visible.center());
}
