/*
 * Keeps a list of named screens and renders them one after another to PNG files. Entries live in
 * one table, their options in a separate map keyed by entry name. For each entry the run returns
 * home, calls show, polls ready, takes the picture and then calls done. Waiting is done in nested
 * event loops, so the application keeps working meanwhile. A failed entry adds a line to the
 * result and the run goes on with the next.
 */
#include "screens/shell/screenshotcatalog.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/shell/appdelegate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <map>

namespace {
std::vector<ScreenshotCatalog::Entry>& table()
{
    // Built on first use, so static registrations in other source files can add entries whatever
    // order they are initialised in. The two built-in screens therefore come first.
    static std::vector<ScreenshotCatalog::Entry> entries = [] {
        std::vector<ScreenshotCatalog::Entry> t;
        t.push_back({QStringLiteral("home"), [](AppDelegate&) {}, {}});
        t.push_back({QStringLiteral("drawer"),
                     [](AppDelegate& app) {
                         if (app.drawerController())
                             app.drawerController()->openLeftPanel(false);
                     },
                     [](AppDelegate& app) { return app.drawerController() && app.drawerController()->isLeftPanelOpen(); }});
        return t;
    }();
    return entries;
}

// Waits while still handling events; a plain sleep would also stop the timers and painting being
// waited for.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

namespace {
std::map<QString, ScreenshotCatalog::Options>& optionsByName()
{
    static std::map<QString, ScreenshotCatalog::Options> options;
    return options;
}
} // namespace

void ScreenshotCatalog::add(Entry entry, Options options)
{
    // Must come before the next line, which moves the entry and its name away. Adding the same
    // name again replaces its options.
    optionsByName()[entry.name] = std::move(options);
    add(std::move(entry));
}

void ScreenshotCatalog::add(Entry entry)
{
    table().push_back(std::move(entry));
}

const std::vector<ScreenshotCatalog::Entry>& ScreenshotCatalog::entries()
{
    return table();
}

// Clears modal screens first, then the drawer, then the navigation stack. Each part is skipped
// when the application does not have it.
void ScreenshotCatalog::returnHome(AppDelegate& app)
{
    if (PhoneWindow* window = app.window())
        window->dismissAllModals(false);
    if (SideDrawerController* drawer = app.drawerController(); drawer && drawer->isLeftPanelOpen())
        drawer->closeLeftPanel(false);
    if (UINavigationController* nav = app.centerController())
        nav->popToRootViewControllerAnimated(false);
}

QStringList ScreenshotCatalog::renderAll(AppDelegate& app, const QString& outDir, const QStringList& only)
{
    QStringList failures;
    if (!QDir().mkpath(outDir))
        return {QStringLiteral("cannot create %1").arg(outDir)};
    // A misspelt name is reported, yet the known names are still rendered.
    for (const QString& name : only) {
        const bool known = std::any_of(table().begin(), table().end(), [&name](const Entry& e) { return e.name == name; });
        if (!known)
            failures << QStringLiteral("no screen named '%1'").arg(name);
    }
    // A copy: a set-up may register more entries.
    const std::vector<Entry> entries = table();
    for (const Entry& e : entries) {
        if (!only.isEmpty() && !only.contains(e.name))
            continue;
        returnHome(app);
        spin(kSettleMs);
        if (e.show)
            e.show(app);
        // An entry without ready gets just the settling time below.
        if (e.ready) {
            const QDeadlineTimer deadline(kReadyTimeoutMs);
            while (!e.ready(app) && !deadline.hasExpired())
                spin(50);
            // The loop ends on readiness or on the deadline, so the condition is asked once more
            // to tell which.
            if (!e.ready(app)) {
                failures << QStringLiteral("%1: not ready after %2 ms").arg(e.name).arg(kReadyTimeoutMs);
                continue;
            }
        }
        spin(kSettleMs);
        // Looked up after show, so options registered by the set-up itself count too.
        const auto options = optionsByName().find(e.name);
        const bool wholeWindow = options != optionsByName().end() && options->second.wholeWindow;
        QWidget* screen = app.window() ? app.window()->screen() : nullptr;
        // window() gives the top-level widget that contains the phone screen.
        if (screen && wholeWindow)
            screen = screen->window();
        if (!screen) {
            failures << QStringLiteral("%1: no phone screen").arg(e.name);
        } else {
            const QString file = QDir(outDir).absoluteFilePath(e.name + QStringLiteral(".png"));
            if (!AutomationWidgets::grab(screen).save(file, "PNG"))
                failures << QStringLiteral("%1: cannot write %2").arg(e.name, file);
        }
        // Runs after a failed save as well, so the next entry starts with this one undone.
        if (options != optionsByName().end() && options->second.done)
            options->second.done(app);
    }
    returnHome(app);
    return failures;
}
