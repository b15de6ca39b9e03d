/*
 * Answers the automation server's commands for the event log, the route, a restart, the window's
 * placement and a picture of the desktop. install registers the handlers by name; each takes the
 * request's JSON object and returns either an ok answer or an error with its reason. They hold no
 * state between calls but read and change that of EventLog, RoutePlayer and PhoneRestart, so a
 * client sees what the simulator's own controls have done too.
 */
#include "platform/simulator/simulatorcommands.h"

#include "core/common/eventlog.h"
#include "platform/automation/automationserver.h"
#include "platform/location/locationservices.h"
#include "platform/simulator/phonerestart.h"
#include "platform/simulator/routeplayer.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/phonezoom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMetaEnum>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
QJsonObject rectJson(const QRect& r)
{
    return {{u"x"_s, r.x()}, {u"y"_s, r.y()}, {u"w"_s, r.width()}, {u"h"_s, r.height()}};
}

QJsonObject routeState()
{
    const RoutePlayer& player = RoutePlayer::shared();
    const QGeoCoordinate at = LocationServices::shared().simulatedCoordinate();
    // Indexed by RoutePlayer::Mode, so the order has to match the enum: Stopped, Walking,
    // Replaying. A new mode needs its word here, or the lookup runs past the end.
    static const char* modes[] = {"stopped", "walking", "replaying"};
    return AutomationServer::ok({{u"mode"_s, QString::fromLatin1(modes[int(player.mode())])},
                                 {u"text"_s, player.describe()},
                                 {u"fixes"_s, player.fixesPlayed()},
                                 {u"lat"_s, at.latitude()},
                                 {u"lon"_s, at.longitude()}});
}

QWidget* desktopWindow()
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    return window ? window->desktopWindow() : nullptr;
}
} // namespace

void SimulatorCommands::install()
{
    // Lets install be called more than once while the commands are registered a single time.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AutomationServer::registerCommand(u"events"_s, &SimulatorCommands::eventsCommand);
    AutomationServer::registerCommand(u"route"_s, &SimulatorCommands::routeCommand);
    AutomationServer::registerCommand(u"restart"_s, &SimulatorCommands::restartCommand);
    AutomationServer::registerCommand(u"window"_s, &SimulatorCommands::windowCommand);
    AutomationServer::registerCommand(u"deskshot"_s, &SimulatorCommands::deskshotCommand);
}

QJsonObject SimulatorCommands::eventsCommand(const QJsonObject& request)
{
    const QJsonValue after = request.value(u"after"_s);
    // A missing "after" is allowed and counts as 0 below, while a string or a negative number is
    // refused.
    if (!after.isUndefined() && (!after.isDouble() || after.toDouble() < 0))
        return AutomationServer::error(u"\"after\" must be an event id (a number)"_s);
    const QString kind = request.value(u"kind"_s).toString();
    if (!kind.isEmpty()) {
        bool known = false;
        const QMetaEnum kinds = QMetaEnum::fromType<EventLog::Kind>();
        // Compares with kindName, the same spelling the filter below uses, so a mistyped kind gets
        // an error and not an empty list that looks like silence.
        for (int i = 0; i < kinds.keyCount(); ++i)
            known = known || EventLog::kindName(EventLog::Kind(kinds.value(i))) == kind;
        if (!known)
            return AutomationServer::error(u"unknown event kind '%1'"_s.arg(kind));
    }
    QJsonArray events;
    // Starts from the request's own number, so with no new events the client gets it back and can
    // send it again as the next "after".
    qint64 last = qint64(after.toDouble(0));
    for (const EventLog::Entry& e : EventLog::shared().entries(qint64(after.toDouble(0)))) {
        // Moves on for filtered events too: if entries 11 and 12 come back and only 11 is of the
        // wanted kind, the answer holds 11 but "last" is 12, and 12 is not looked at again.
        last = std::max(last, e.id);
        if (kind.isEmpty() || EventLog::kindName(e.kind) == kind)
            events.append(EventLog::toJson(e));
    }
    return AutomationServer::ok({{u"events"_s, events}, {u"last"_s, double(last)}});
}

QJsonObject SimulatorCommands::routeCommand(const QJsonObject& request)
{
    RoutePlayer& player = RoutePlayer::shared();
    // Two or more actions are refused before any is carried out. With none the command changes
    // nothing and simply reports the route's state.
    const int actions = int(request.contains(u"walk"_s)) + int(request.contains(u"replay"_s)) + int(request.contains(u"stop"_s));
    if (actions > 1)
        return AutomationServer::error(u"give one of \"walk\", \"replay\" and \"stop\""_s);
    if (request.contains(u"walk"_s)) {
        // If "walk" is no object, this is an empty one, and the number test below reports it.
        const QJsonObject walk = request.value(u"walk"_s).toObject();
        const QJsonValue bearing = walk.value(u"bearing"_s);
        const QJsonValue speed = walk.value(u"speed"_s);
        if (!bearing.isDouble() || !speed.isDouble())
            return AutomationServer::error(u"\"walk\" needs \"bearing\" (degrees) and \"speed\" (m/s) as numbers"_s);
        if (const QString e = player.walk(bearing.toDouble(), speed.toDouble()); !e.isEmpty())
            return AutomationServer::error(e);
    } else if (request.contains(u"replay"_s)) {
        const QString file = request.value(u"replay"_s).toString();
        if (file.isEmpty())
            return AutomationServer::error(u"\"replay\" names an NMEA or CSV file"_s);
        if (const QString e = player.replay(file); !e.isEmpty())
            return AutomationServer::error(e);
    } else if (request.contains(u"stop"_s)) {
        player.stop();
    }
    return routeState();
}

QJsonObject SimulatorCommands::restartCommand(const QJsonObject&)
{
    // Comes before the arguments are read, so that the answer shows the command line with the
    // requested changes. The quit is only queued, which leaves time to return.
    PhoneRestart::request();
    return AutomationServer::ok({{u"arguments"_s, QJsonArray::fromStringList(PhoneRestart::restartArguments())}});
}

QJsonObject SimulatorCommands::windowCommand(const QJsonObject&)
{
    QWidget* window = desktopWindow();
    if (!window || !window->isVisible())
        return AutomationServer::error(u"the phone window is not shown"_s);
    // frame includes the title bar and borders the window system adds, geometry is the window's
    // inside alone.
    QJsonObject answer = {{u"frame"_s, rectJson(window->frameGeometry())},
                          {u"geometry"_s, rectJson(window->geometry())},
                          {u"zoom"_s, PhoneZoom::current()},
                          {u"requestedZoom"_s, PhoneZoom::name(PhoneZoom::requested())},
                          {u"devicePixelRatio"_s, window->devicePixelRatioF()},
                          {u"pid"_s, double(QCoreApplication::applicationPid())}};
    if (QScreen* screen = window->screen()) {
        answer.insert(u"screen"_s, rectJson(screen->geometry()));
        answer.insert(u"available"_s, rectJson(screen->availableGeometry()));
        // Tested against the full screen, not the available part, so a window under a taskbar
        // still counts as whole. On a 1080 high screen at the origin, a frame at y 700 with height
        // 400 reaches 1100 and gives false.
        answer.insert(u"whole"_s, screen->geometry().contains(window->frameGeometry()));
    }
    return AutomationServer::ok(answer);
}

QJsonObject SimulatorCommands::deskshotCommand(const QJsonObject& request)
{
    QWidget* window = desktopWindow();
    if (!window)
        return AutomationServer::error(u"the phone window is not shown"_s);
    const QString path = request.value(u"path"_s).toString();
    if (path.isEmpty())
        return AutomationServer::error(u"give the \"path\" of the PNG file"_s);
    QScreen* screen = window->screen();
    if (!screen)
        return AutomationServer::error(u"the window is on no screen"_s);
    // The root window: everything on the screen, the other phone included.
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull())
        return AutomationServer::error(u"this platform cannot grab the screen"_s);
    // A relative path is resolved against the working directory of the phone's process, which may
    // differ from the client's; the answer therefore names the absolute path.
    const QFileInfo info(path);
    // The result is not looked at, because a folder that could not be made shows up as a failed
    // save right after.
    QDir().mkpath(info.absolutePath());
    if (!shot.save(info.absoluteFilePath(), "PNG"))
        return AutomationServer::error(u"cannot write %1"_s.arg(info.absoluteFilePath()));
    // Width and height count the picture's device pixels, so on a scaled screen they can be larger
    // than the logical sizes the window command gives.
    return AutomationServer::ok({{u"path"_s, info.absoluteFilePath()},
                                 {u"width"_s, shot.width()},
                                 {u"height"_s, shot.height()}});
}
