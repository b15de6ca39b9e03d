// tumopay: the phone client in a desktop window, with the simulator
// controls beside the phone screen.

#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"
#include "core/security/primaryinterface.h"
#include "platform/automation/automationserver.h"
#include "platform/location/locationservices.h"
#include "platform/network/networkstatusprobe.h"
#include "platform/resources/resources.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uifont.h"
#include "screens/launch/launchchecks.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
void complain(const QString& message)
{
    const QByteArray b = QStringLiteral("tumopay: %1\n").arg(message).toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop like closing the window, so that
// the termination steps still run; the handler only writes to a pipe.
void quitOnSignals(QObject* context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    // The phone draws at device pixel ratio 2, on a real display as well as
    // offscreen (screenshots at 2x).
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tumopay"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvane快付"));
    QApplication::setApplicationVersion(QStringLiteral(TUMOPAY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The phone client of the shake-to-transfer service, in a phone window with simulator controls beside it."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption profileOption(QStringLiteral("profile"),
        QStringLiteral("Keep preferences, documents, library and cookies under DIR (default: %1).")
            .arg(Profile::defaultDirectory()),
        QStringLiteral("DIR"));
    const QCommandLineOption configOption(QStringLiteral("config"),
        QStringLiteral("Read the deployment (interface table, keys, extra CA certificates) from FILE "
                       "(default: the shipped one)."),
        QStringLiteral("FILE"));
    const QCommandLineOption screenOption(QStringLiteral("screen"),
        QStringLiteral("Phone screen height in points: 568 (default) or 480."), QStringLiteral("568|480"),
        QStringLiteral("568"));
    const QCommandLineOption automationOption(QStringLiteral("automation"),
        QStringLiteral("Listen for automation commands (JSON lines) on the local socket PATH."),
        QStringLiteral("PATH"));
    const QCommandLineOption screenshotsOption(QStringLiteral("screenshots"),
        QStringLiteral("Render the home screen, the open drawer and every known screen to OUTDIR/<name>.png, then exit."),
        QStringLiteral("OUTDIR"));
    const QCommandLineOption locationOption(QStringLiteral("location"),
        QStringLiteral("Put the simulated phone at LAT,LON (degrees); the simulator and automation can move it."),
        QStringLiteral("LAT,LON"));
    const QCommandLineOption networkOption(QStringLiteral("network"),
        QStringLiteral("Start the simulated phone on this network: wifi, mobile or offline (the simulator and "
                       "automation can change it)."),
        QStringLiteral("wifi|mobile|offline"));
    const QCommandLineOption onlyOption(QStringLiteral("only"),
        QStringLiteral("With --screenshots: render only the screens NAME (comma-separated)."), QStringLiteral("NAME"));
    const QCommandLineOption realAddressOption(QStringLiteral("real-hardware-address"),
        QStringLiteral("Derive the device identifier from this machine's network interface instead of the "
                       "profile's own simulated address (two profiles are then one phone to the bank)."));
    // Taken by Qt itself before we parse; listed so that --help shows it.
    const QCommandLineOption platformOption(QStringLiteral("platform"),
        QStringLiteral("Qt platform plugin, e.g. offscreen for a run without a display."), QStringLiteral("NAME"));
    parser.addOptions({profileOption, configOption, screenOption, automationOption, screenshotsOption, onlyOption, locationOption,
                       realAddressOption, networkOption, platformOption});
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("unexpected argument '%1' (see tumopay --help)").arg(parser.positionalArguments().first()));
        return 2;
    }

    bool screenOk = false;
    const int screenHeight = parser.value(screenOption).toInt(&screenOk);
    if (!screenOk || (screenHeight != 568 && screenHeight != 480)) {
        complain(QStringLiteral("--screen must be 568 or 480, not '%1'").arg(parser.value(screenOption)));
        return 2;
    }
    PhoneScreen::setHeight(screenHeight);

    // The profile first: everything after may read preferences.
    if (parser.isSet(profileOption)) {
        const QString dir = parser.value(profileOption);
        if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
            complain(QStringLiteral("cannot use profile folder '%1'").arg(dir));
            return 2;
        }
        Profile::setCurrentDirectory(dir);
    }
    PrimaryInterface::setSource(parser.isSet(realAddressOption) ? PrimaryInterface::Source::Machine
                                                                : PrimaryInterface::Source::Profile);

    if (parser.isSet(locationOption)) {
        const auto where = LocationServices::parseCoordinate(parser.value(locationOption));
        if (!where) {
            complain(QStringLiteral("--location must be LAT,LON in degrees, not '%1'").arg(parser.value(locationOption)));
            return 2;
        }
        LocationServices::shared().setSimulatedCoordinate(*where);
    }

    if (parser.isSet(networkOption)) {
        const auto type = NetworkStatusProbe::parseType(parser.value(networkOption));
        if (!type) {
            complain(QStringLiteral("--network must be wifi, mobile or offline, not '%1'").arg(parser.value(networkOption)));
            return 2;
        }
        NetworkStatusProbe::shared().setSimulatedType(*type);
    }

    if (!Resources::registerBundle())
        complain(QStringLiteral("no resource bundle found (looked in: %1); pictures will be missing")
                 .arg(Resources::candidatePaths().join(QStringLiteral(", "))));

    if (parser.isSet(configOption)) {
        DeploymentConfig config;
        QString error;
        if (!config.load(parser.value(configOption), &error)) {
            complain(error);
            return 2;
        }
        DeploymentConfig::setCurrent(config);
    } else {
        DeploymentConfig::setCurrent(DeploymentConfig::shippedDefault());
    }

    QApplication::setFont(UIFont::systemFontOfSize(14));

    std::unique_ptr<AutomationServer> automation;
    if (parser.isSet(automationOption)) {
        automation = std::make_unique<AutomationServer>();
        if (const QString error = automation->listen(parser.value(automationOption)); !error.isEmpty()) {
            complain(error);
            return 2;
        }
    }

    if (!parser.isSet(screenshotsOption))
        installLaunchChecks();
    AppDelegate delegate;
    quitOnSignals(&delegate);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.applicationWillTerminate(); });
    delegate.application();
    delegate.window()->addSimulatorWidget(new SimulatorPanel);

    if (parser.isSet(screenshotsOption)) {
        const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList failures;
        QTimer::singleShot(0, &delegate, [&] {
            failures = ScreenshotCatalog::renderAll(delegate, parser.value(screenshotsOption), only);
            QCoreApplication::quit();
        });
        app.exec();
        for (const QString& f : failures)
            complain(f);
        return failures.isEmpty() ? 0 : 1;
    }
    return app.exec();
}
