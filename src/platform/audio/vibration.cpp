/*
 * Brings vibrations from whatever thread asks to the UI thread: vibrate() posts perform() to the
 * shared object's event loop, and perform() runs the installed handler or shakes the phone window,
 * then logs the event and emits vibrated(). The shake animates the screen widget's position and
 * marks the widget with a property while it lasts.
 */
#include "vibration.h"

#include "core/common/eventlog.h"
#include "platform/ui/phonewindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QThread>

Vibration& Vibration::shared()
{
    static Vibration* vibration = []() {
        auto* v = new Vibration();
        if (QCoreApplication::instance())
            v->moveToThread(QCoreApplication::instance()->thread());
        return v;
    }();
    return *vibration;
}

void Vibration::vibrate()
{
    Vibration& v = shared();
    QMetaObject::invokeMethod(&v, &Vibration::perform, Qt::QueuedConnection);
}

void Vibration::setHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

void Vibration::perform()
{
    if (m_handler)
        m_handler();
    else
        shakePhoneWindow();
    EventLog::report(EventLog::Kind::Sound, QStringLiteral("振动"));
    Q_EMIT vibrated();
}

void Vibration::shakePhoneWindow()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window)
        return;
    QWidget* screen = window->screen();
    // Starting during a shake would take a displaced position as home and leave the screen there.
    if (!screen || !screen->isVisible() || screen->property("tumopayVibrating").toBool())
        return;
    // A few points left and right around where the screen sits.
    const QPoint home = screen->pos();
    screen->setProperty("tumopayVibrating", true);
    auto* animation = new QPropertyAnimation(screen, "pos", screen);
    animation->setDuration(kDurationMs);
    animation->setStartValue(home);
    // Keys at 1/6 to 5/6 of the duration alternate +4, -4, +4, -4, +4 points, 50 ms apart.
    for (int i = 1; i < 6; ++i)
        animation->setKeyValueAt(i / 6.0, home + QPoint(i % 2 ? 4 : -4, 0));
    animation->setEndValue(home);
    QPointer<QWidget> target(screen);
    QObject::connect(animation, &QPropertyAnimation::finished, screen, [target, home]() {
        if (target) {
            target->move(home);
            target->setProperty("tumopayVibrating", false);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
