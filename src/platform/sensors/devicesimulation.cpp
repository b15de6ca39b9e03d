/*
 * Connects desktop input to the simulated phone: a shortcut, three simulator controls and three
 * automation commands. install() registers them once per process. The commands check their JSON
 * request, act on the shared accelerometer source, location services or network probe, and answer
 * with a JSON object. Location and network answer at once with the state read back after the
 * change, while shake may hold its answer until the trace is over.
 */
#include "devicesimulation.h"

#include "accelerometersource.h"
#include "platform/automation/automationserver.h"
#include "platform/location/locationservices.h"
#include "platform/location/locationsimulatorcontrol.h"
#include "platform/network/networksimulatorcontrol.h"
#include "platform/network/networkstatusprobe.h"
#include "platform/simulator/simulator.h"
#include "platform/ui/phonewindow.h"
#include "shakesimulatorcontrol.h"

#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads the values back from the service, so a request without any keys serves as a plain query.
QJsonObject locationState()
{
    const LocationServices& s = LocationServices::shared();
    return AutomationServer::ok({
        {u"lat"_s, s.simulatedCoordinate().latitude()},
        {u"lon"_s, s.simulatedCoordinate().longitude()},
        {u"services"_s, s.locationServicesEnabled()},
        {u"refused"_s, s.permissionRefused()},
        {u"noFix"_s, s.noFix()},
    });
}

QString traceFile(const QString& requested)
{
    // An existing file or a name with a slash is taken as it stands, so a mistyped path fails
    // under its own name. A bare "walking.csv" means the shipped trace, unless the working
    // directory holds a file of that name.
    if (QFileInfo::exists(requested) || requested.contains(u'/'))
        return requested;
    return AccelerometerSource::shippedTracePath(requested);
}

} // namespace

QKeySequence DeviceSimulation::shakeShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z);
}

void DeviceSimulation::addShakeShortcut(QWidget* window)
{
    if (!window || window->findChild<QShortcut*>(u"shakeShortcut"_s))
        return;
    auto* shortcut = new QShortcut(shakeShortcut(), window);
    // This name is what the check above searches for; without it a second call would add a second
    // shortcut.
    shortcut->setObjectName(u"shakeShortcut"_s);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     []() { AccelerometerSource::sharedAccelerometer().playDefaultTrace(); });
}

void DeviceSimulation::install()
{
    static bool installed = false;
    // Done ahead of the installed check, so a later call still gives a new key window its
    // shortcut.
    if (PhoneWindow* window = PhoneWindow::keyWindow())
        addShakeShortcut(window->desktopWindow());
    if (installed)
        return;
    installed = true;

    Simulator::addControlFactory([](QWidget* parent) { return new ShakeSimulatorControl(parent); });
    Simulator::addControlFactory([](QWidget* parent) { return new LocationSimulatorControl(parent); });
    Simulator::addControlFactory([](QWidget* parent) { return new NetworkSimulatorControl(parent); });

    // Registered as asynchronous because the answer to a waiting shake comes through the reply
    // callback after this call has returned.
    AutomationServer::registerAsyncCommand(u"shake"_s, &DeviceSimulation::shakeCommand);
    AutomationServer::registerCommand(u"location"_s, &DeviceSimulation::locationCommand);
    AutomationServer::registerCommand(u"network"_s, &DeviceSimulation::networkCommand);
}

void DeviceSimulation::shakeCommand(const QJsonObject& request, const std::function<void(const QJsonObject&)>& reply)
{
    AccelerometerSource& source = AccelerometerSource::sharedAccelerometer();
    const QJsonValue trace = request.value(u"trace"_s);
    // A missing "trace" selects the default one, but an explicit null or a number is refused.
    if (!trace.isUndefined() && !trace.isString()) {
        reply(AutomationServer::error(u"\"trace\" must be a file name"_s));
        return;
    }
    const QString path = trace.isString() ? traceFile(trace.toString()) : AccelerometerSource::defaultTracePath();
    QString error;
    if (!source.playTraceFile(path, &error)) {
        reply(AutomationServer::error(error));
        return;
    }
    const QJsonObject answer = AutomationServer::ok({{u"trace"_s, path}});
    // toBool() yields false for anything but a JSON boolean, so "wait":1 is answered at once, with
    // the trace already started.
    if (!request.value(u"wait"_s).toBool()) {
        reply(answer);
        return;
    }
    // One answer when this trace ends (or another replaces it).
    auto context = std::make_shared<QPointer<QObject>>(new QObject(&source));
    // Connected only after playback has started: the traceFinished that playTrace() emits for a
    // trace it replaces has already gone out and is not mistaken for the end of this one. The
    // context object bounds the connection, and deleting it after the answer keeps later traces
    // from answering this request again.
    QObject::connect(&source, &AccelerometerSource::traceFinished, context->data(), [context, reply, answer]() {
        reply(answer);
        if (*context)
            (*context)->deleteLater();
    });
}

QJsonObject DeviceSimulation::locationCommand(const QJsonObject& request)
{
    LocationServices& services = LocationServices::shared();
    // Everything is checked before anything changes.
    for (const QString& key : {u"services"_s, u"refused"_s, u"noFix"_s}) {
        // A key that is present with null or a number is an error, not a silent false.
        if (request.contains(key) && !request.value(key).isBool())
            return AutomationServer::error(u"\"%1\" must be true or false"_s.arg(key));
    }
    const bool hasLat = request.contains(u"lat"_s);
    const bool hasLon = request.contains(u"lon"_s);
    if (hasLat != hasLon)
        return AutomationServer::error(u"\"lat\" and \"lon\" go together"_s);
    QGeoCoordinate where;
    if (hasLat) {
        const QJsonValue lat = request.value(u"lat"_s);
        const QJsonValue lon = request.value(u"lon"_s);
        where = QGeoCoordinate(lat.toDouble(1000.0), lon.toDouble(1000.0));
        // A value that is not a number, such as the string "31.2", becomes 1000 above and so is
        // out of range; a latitude of 91 fails isValid().
        if (!lat.isDouble() || !lon.isDouble() || !where.isValid())
            return AutomationServer::error(u"\"lat\" must be -90..90 and \"lon\" -180..180 degrees"_s);
    }

    // A default-constructed coordinate is invalid, so this is true only when the request gave a
    // position. The keys below work alike: those left out keep their present setting.
    if (where.isValid())
        services.setSimulatedCoordinate(where);
    if (request.contains(u"services"_s))
        services.setLocationServicesEnabled(request.value(u"services"_s).toBool());
    if (request.contains(u"refused"_s))
        services.setPermissionRefused(request.value(u"refused"_s).toBool());
    if (request.contains(u"noFix"_s))
        services.setNoFix(request.value(u"noFix"_s).toBool());
    return locationState();
}

QJsonObject DeviceSimulation::networkCommand(const QJsonObject& request)
{
    NetworkStatusProbe& probe = NetworkStatusProbe::shared();
    if (request.contains(u"type"_s)) {
        // Going through a variant lets a JSON number work as well as a string: 1 becomes "1",
        // which parseType() accepts.
        const QString text = request.value(u"type"_s).toVariant().toString();
        if (text == u"platform"_s) {
            // Drops the simulated setting, so the probe's own reading counts again.
            probe.clearSimulatedType();
        } else if (const auto type = NetworkStatusProbe::parseType(text)) {
            probe.setSimulatedType(*type);
        } else {
            return AutomationServer::error(u"\"type\" must be offline, wifi, mobile or platform"_s);
        }
    }
    // Read after any change; a request without "type" only asks for the current state.
    const NetworkStatusProbe::Type now = probe.networkType();
    return AutomationServer::ok({{u"type"_s, NetworkStatusProbe::typeName(now)}, {u"value"_s, int(now)}});
}
