/*
 * Keeps a process-wide list of callbacks per login point, which features add and the login screens
 * run with one string argument.
 */
#include "screens/login/loginhooks.h"

#include <map>
#include <vector>

namespace {
std::map<LoginHooks::Point, std::vector<LoginHooks::Hook>>& registry()
{
    // Built on the first call, so a static LoginHookRegistration in another source file can add
    // its hook before main, whatever the initialisation order.
    static std::map<LoginHooks::Point, std::vector<LoginHooks::Hook>> r;
    return r;
}
} // namespace

void LoginHooks::add(Point point, Hook hook)
{
    if (hook)
        registry()[point].push_back(std::move(hook));
}

void LoginHooks::run(Point point, const QString& argument)
{
    // A copy, so that a hook may register further hooks.
    const auto hooks = registry()[point];
    for (const Hook& h : hooks)
        h(argument);
}

bool LoginHooks::has(Point point)
{
    const auto it = registry().find(point);
    // A found point can still hold an empty list, as run() creates one through operator[].
    return it != registry().end() && !it->second.empty();
}

QString LoginHooks::name(Point point)
{
    switch (point) {
    case Point::LoginSucceeded: return QStringLiteral("login succeeded (collection action 登录成功)");
    case Point::OneTimePasswordSent: return QStringLiteral("one-time password sent");
    }
    return {};
}

void LoginHooks::reset()
{
    registry().clear();
}
