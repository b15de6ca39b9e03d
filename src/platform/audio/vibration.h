#pragma once

#include <QObject>
#include <functional>

// The phone's standard short vibration. vibrate() may be called from any
// thread; the vibration itself happens on the UI thread: by default the
// phone window shakes briefly (the desktop has no motor).
class Vibration final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Vibration)
public:
    static constexpr int kDurationMs = 300;

    // Made on the first call, which must be on the UI thread.
    static Vibration& shared();
    static void vibrate();

    // Replaces what a vibration does (null: the window shake).
    void setHandler(std::function<void()> handler);

Q_SIGNALS:
    // After each vibration, on the UI thread.
    void vibrated();

private:
    Vibration() = default;
    void perform();
    static void shakePhoneWindow();

    std::function<void()> m_handler;
};
