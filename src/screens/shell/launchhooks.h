#pragma once

#include <QString>
#include <functional>

class HomeViewController;

// The named points of start-up and shutdown where later features plug in,
// so that the launch order stays in one place while each feature adds its
// own work. Hooks of one point run in registration order; a point without
// hooks does nothing. Features register before the launch, e.g. from a
// source file of the program with a static LaunchHookRegistration.
class LaunchHooks final
{
public:
    enum class Point {
        CollectionLaunchActions,   // before the window exists
        LocationEngineStart,       // after the window, before the drawer
        LaunchPageReport,          // the very last launch step: "加载应用"
        TerminationPageReport,     // at termination: "应用退出"
    };
    enum class HomePoint {
        LaunchChecks,   // requestSystemTime
        TermsOfUse,     // initProtocolView, only while the terms are not accepted
    };

    using Hook = std::function<void()>;
    using HomeHook = std::function<void(HomeViewController& home)>;

    static void add(Point point, Hook hook);
    static void add(HomePoint point, HomeHook hook);
    static void run(Point point);
    static void run(HomePoint point, HomeViewController& home);
    static bool has(Point point);
    static bool has(HomePoint point);

    // The name a point is known by (logs, tests).
    static QString name(Point point);
    static QString name(HomePoint point);

    // Forgets every hook (tests start clean).
    static void reset();
};

struct LaunchHookRegistration
{
    LaunchHookRegistration(LaunchHooks::Point point, LaunchHooks::Hook hook) { LaunchHooks::add(point, std::move(hook)); }
    LaunchHookRegistration(LaunchHooks::HomePoint point, LaunchHooks::HomeHook hook)
    {
        LaunchHooks::add(point, std::move(hook));
    }
};
