#pragma once

#include <QString>
#include <functional>

// The named points of the login and the device binding where other
// features plug in (the client information collection, the simulator's SMS
// inbox), so that the login stays one flow. Hooks of a point run in
// registration order; a point without hooks does nothing. Features register
// before the launch, e.g. from a source file of the program with a static
// LoginHookRegistration.
class LoginHooks final
{
public:
    enum class Point {
        LoginSucceeded,        // the login succeeded: the collection's action "登录成功"; argument: party number
        OneTimePasswordSent,   // the bank has sent a one-time password by text message; argument: the shown number
    };
    using Hook = std::function<void(const QString& argument)>;

    static void add(Point point, Hook hook);
    static void run(Point point, const QString& argument);
    static bool has(Point point);
    static QString name(Point point);
    // Forgets every hook (tests start clean).
    static void reset();
};

struct LoginHookRegistration
{
    LoginHookRegistration(LoginHooks::Point point, LoginHooks::Hook hook) { LoginHooks::add(point, std::move(hook)); }
};
