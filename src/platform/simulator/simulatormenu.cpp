/*
 * Builds the phone window's menu once per menu bar and wires its entries to the phone. Zoom
 * choices and the restart entry both end in PhoneRestart::request(), zoom with a new --zoom
 * argument. The screenshot entry looks up the current panel when it is clicked, so the menu can be
 * built before a panel exists.
 */
#include "platform/simulator/simulatormenu.h"

#include "platform/simulator/phonerestart.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/phonezoom.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

QMenu* SimulatorMenu::install(PhoneWindow* window)
{
    if (!window)
        return nullptr;
    QMenuBar* bar = window->menuBar();
    // The object name marks the menu as already built, so a second call for the same window
    // returns it instead of adding another.
    if (auto* existing = bar->findChild<QMenu*>(u"phoneMenu"_s))
        return existing;
    auto* menu = bar->addMenu(u"手机"_s);
    menu->setObjectName(u"phoneMenu"_s);

    QMenu* zoom = menu->addMenu(u"缩放 (重启手机)"_s);
    zoom->setObjectName(u"zoomMenu"_s);
    auto* group = new QActionGroup(zoom);
    QList<int> choices = {PhoneZoom::kFit};
    choices += PhoneZoom::steps();
    for (int z : choices) {
        const QString label = z == PhoneZoom::kFit
            ? u"适合屏幕 (现为 %1%)"_s.arg(PhoneZoom::current())
            : PhoneZoom::name(z);
        QAction* action = zoom->addAction(label);
        action->setObjectName(u"zoom_%1"_s.arg(z == PhoneZoom::kFit ? u"fit"_s : QString::number(z)));
        action->setCheckable(true);
        // Compares with the requested zoom, not the one in effect: when fit was requested and
        // works out to 75%, the fit entry is checked and a 75% entry is not.
        action->setChecked(z == PhoneZoom::requested());
        group->addAction(action);
        // Picking the entry that is already checked still triggers it, so the test keeps that from
        // restarting the phone for nothing. z is captured by value because the loop variable is
        // gone by then.
        QObject::connect(action, &QAction::triggered, window, [z] {
            if (z != PhoneZoom::requested())
                PhoneRestart::request({{u"--zoom"_s, z == PhoneZoom::kFit ? u"fit"_s : QString::number(z)}});
        });
    }

    QAction* shot = menu->addAction(u"截图"_s);
    shot->setObjectName(u"screenshotAction"_s);
    shot->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(shot, &QAction::triggered, window, [] {
        // There may be no panel at this moment; the shortcut then does nothing.
        if (SimulatorPanel* panel = Simulator::panel())
            panel->saveScreenshot();
    });
    QAction* restart = menu->addAction(u"重启手机"_s);
    restart->setObjectName(u"restartAction"_s);
    restart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QObject::connect(restart, &QAction::triggered, window, [] { PhoneRestart::request(); });
    menu->addSeparator();
    QAction* close = menu->addAction(u"关闭"_s);
    close->setObjectName(u"closeAction"_s);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(close, &QAction::triggered, window, [window] { window->desktopWindow()->close(); });
    return menu;
}
