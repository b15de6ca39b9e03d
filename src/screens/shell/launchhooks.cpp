/*
 * Stores callbacks under named points of the launch and of the home screen's setup, and runs those
 * of a point in the order they were added. Code registers with add, and the owner of a point calls
 * run when it gets there; a point without hooks does nothing.
 */
#include "screens/shell/launchhooks.h"

#include <map>
#include <vector>

namespace {
struct Registry
{
    std::map<LaunchHooks::Point, std::vector<LaunchHooks::Hook>> app;
    std::map<LaunchHooks::HomePoint, std::vector<LaunchHooks::HomeHook>> home;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void LaunchHooks::add(Point point, Hook hook)
{
    // An empty std::function is dropped here, since calling it in run would throw.
    if (hook)
        registry().app[point].push_back(std::move(hook));
}

void LaunchHooks::add(HomePoint point, HomeHook hook)
{
    if (hook)
        registry().home[point].push_back(std::move(hook));
}

void LaunchHooks::run(Point point)
{
    // A copy, so that a hook may register further hooks without
    // invalidating the loop.
    const auto hooks = registry().app[point];
    for (const Hook& h : hooks)
        h();
}

void LaunchHooks::run(HomePoint point, HomeViewController& home)
{
    // Copied for the same reason as above; a hook added during the loop first runs the next time.
    const auto hooks = registry().home[point];
    for (const HomeHook& h : hooks)
        h(home);
}

bool LaunchHooks::has(Point point)
{
    const auto it = registry().app.find(point);
    // run creates an empty list for a point it looks up, so finding the entry does not prove that
    // a hook exists.
    return it != registry().app.end() && !it->second.empty();
}

bool LaunchHooks::has(HomePoint point)
{
    const auto it = registry().home.find(point);
    return it != registry().home.end() && !it->second.empty();
}

QString LaunchHooks::name(Point point)
{
    switch (point) {
    case Point::CollectionLaunchActions: return QStringLiteral("collection launch actions");
    case Point::LocationEngineStart: return QStringLiteral("location engine start");
    case Point::LaunchPageReport: return QStringLiteral("page report 加载应用");
    case Point::TerminationPageReport: return QStringLiteral("page report 应用退出");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString LaunchHooks::name(HomePoint point)
{
    switch (point) {
    case HomePoint::LaunchChecks: return QStringLiteral("launch checks");
    case HomePoint::TermsOfUse: return QStringLiteral("terms of use");
    }
    return {};
}

void LaunchHooks::reset()
{
    registry().app.clear();
    registry().home.clear();
}
