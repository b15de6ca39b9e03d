// tumopay: the phone client in a desktop window, with the simulator
// controls beside the phone screen.

#include "clientoptions.h"
#include "displaysetup.h"
#include "firstpaintprobe.h"
#include "startuptrace.h"

#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"
#include "core/security/primaryinterface.h"
#include "platform/automation/automationserver.h"
#include "platform/location/locationservices.h"
#include "platform/network/networkstatusprobe.h"
#include "platform/resources/resources.h"
#include "platform/simulator/phonerestart.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/simulator/simulatorsetup.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uifont.h"
#include "screens/launch/launchchecks.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/screenshotcatalog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The byte count for fwrite() comes from the encoded array, not from the string, because a
// character such as 快 takes three bytes in UTF-8. No QApplication is needed, so run() can also
// report a display failure this way.
void complain(const QString& message)
{
    const QByteArray b = QStringLiteral("tumopay: %1\n").arg(message).toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

// The handler writes to [0] and the notifier reads from [1]. They are global because a signal
// handler gets no context of its own, and both stay -1 until quitOnSignals() has made the pair.
int g_signalFds[2] = {-1, -1};

// This runs in signal context, where Qt calls are not allowed but write() is. The value of the
// byte carries no meaning; its arrival wakes the notifier.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop like closing the window, so that
// the termination steps still run; the handler only writes to a pipe.
void quitOnSignals(QObject* context)
{
    // Close-on-exec: a restarted phone makes its own.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, context);
    // This part runs in the event loop, where quit() may be called. The byte has to be taken out,
    // or the socket stays readable and the notifier fires again.
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
        QCoreApplication::quit();
    });
    // The handlers go in last, so that onSignal() finds an open pair. If the pair could not be
    // made, the function has already returned and the signals keep the action they had.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
} // namespace

// The phone from start to end; main() may then restart it in place.
int run(int argc, char** argv)
{
    // The full command line is copied before QApplication sees argv, because QApplication removes
    // the options it handles itself. The copy serves the steps ahead of the parser and a later
    // restart.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Before the window system is touched: these work without a display.
    ClientOptions options;
    if (const auto status = options.answerHelpOrVersion(arguments))
        return *status;
    if (arguments.contains(u"--trace-startup"_s))
        StartupTrace::enable();
    StartupTrace::mark(u"main"_s);
    // An early reading, just for sizing the display: 480 gives 480 and anything else gives 568.
    // With 500, the display is prepared for 568 and the check after parsing then refuses the
    // value.
    const int pointsHigh = ClientOptions::rawValue(arguments, u"screen"_s) == u"480"_s ? 480 : 568;
    const QSize windowPoints = SimulatorSetup::windowPoints(pointsHigh);
    DisplaySetup display;
    // An empty string means success, as with listen() further down. Refusals made here in run()
    // return 2, while 1 stands for failed screenshots or a restart that did not happen.
    if (const QString error = display.prepare(argc, argv, arguments, windowPoints); !error.isEmpty()) {
        complain(error);
        return 2;
    }

    StartupTrace::mark(u"display prepared"_s);
    QApplication app(argc, argv);
    StartupTrace::mark(u"application made"_s);
    display.applicationMade();
    QApplication::setApplicationName(QStringLiteral("tumopay"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvane快付"));
    QApplication::setApplicationVersion(QStringLiteral(TUMOPAY_VERSION));
    // mid(1) drops the program name, which goes in separately as the full file path.
    // applicationFilePath() needs the application object, so this cannot move above it.
    PhoneRestart::setCommandLine(QCoreApplication::applicationFilePath(), arguments.mid(1));

    QCommandLineParser& parser = options.parser();
    parser.process(app);
    const QCommandLineOption& profileOption = options.profile;
    const QCommandLineOption& configOption = options.config;
    const QCommandLineOption& screenOption = options.screen;
    const QCommandLineOption& automationOption = options.automation;
    const QCommandLineOption& screenshotsOption = options.screenshots;
    const QCommandLineOption& locationOption = options.location;
    const QCommandLineOption& onlyOption = options.only;
    const QCommandLineOption& realAddressOption = options.realHardwareAddress;
    const QCommandLineOption& networkOption = options.network;
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("unexpected argument '%1' (see tumopay --help)").arg(parser.positionalArguments().first()));
        return 2;
    }

    bool screenOk = false;
    const int screenHeight = parser.value(screenOption).toInt(&screenOk);
    // Both tests are needed: toInt() refuses text such as 568x, and the comparison refuses numbers
    // such as 500.
    if (!screenOk || (screenHeight != 568 && screenHeight != 480)) {
        complain(QStringLiteral("--screen must be 568 or 480, not '%1'").arg(parser.value(screenOption)));
        return 2;
    }
    PhoneScreen::setHeight(screenHeight);
    if (parser.isSet(options.side) && parser.value(options.side) != u"left"_s && parser.value(options.side) != u"right"_s) {
        complain(QStringLiteral("--side must be left or right, not '%1'").arg(parser.value(options.side)));
        return 2;
    }

    // The profile first: everything after may read preferences.
    if (parser.isSet(profileOption)) {
        const QString dir = parser.value(profileOption);
        // mkpath() also succeeds for a folder that already exists, so an earlier profile can be
        // used again. A folder that cannot be written is refused before it becomes the current
        // one.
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

    StartupTrace::mark(u"options read"_s);
    // A missing bundle is reported and the start goes on. A configuration file that was asked for
    // but does not load ends the run instead; it does not fall back to the shipped default.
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

    StartupTrace::mark(u"resources and deployment"_s);
    QApplication::setFont(UIFont::systemFontOfSize(14));
    StartupTrace::mark(u"font"_s);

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
    StartupTrace::mark(u"automation and launch checks"_s);
    // The delegate is the context of the signal notifier, the quit connection and the timers
    // below, so they end with it. Declared after app, it is destroyed before app.
    AppDelegate delegate;
    quitOnSignals(&delegate);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.applicationWillTerminate(); });
    delegate.application();
    // Two phones side by side: which is which.
    delegate.window()->desktopWindow()->setWindowTitle(
        u"tumopay — %1"_s.arg(QDir(Profile::current().directory()).dirName()));
    StartupTrace::mark(u"home screen made"_s);
    SimulatorSetup::install(delegate.window());
    StartupTrace::mark(u"simulator set up"_s);
    delegate.window()->addSimulatorWidget(new SimulatorPanel);
    StartupTrace::mark(u"simulator panel"_s);
    if (parser.isSet(options.quitAfterFirstPaint))
        new FirstPaintProbe(delegate.homeViewController()->view());
    if (parser.isSet(options.side)) {
        // Once the panel has given the window its width.
        const int column = parser.value(options.side) == u"right"_s ? 1 : 0;
        // The zero timer fires once the event loop runs. column is copied because its block has
        // ended by then; 0 is the left and 1 the right of two columns.
        QTimer::singleShot(0, &delegate, [&delegate, column] { delegate.window()->placeInColumn(column, 2); });
    }

    if (parser.isSet(screenshotsOption)) {
        const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList failures;
        // Rendering starts inside the event loop, and quit() ends that loop whether or not shots
        // failed. Capturing failures and only by reference works because exec() returns before
        // this block is left.
        QTimer::singleShot(0, &delegate, [&] {
            failures = ScreenshotCatalog::renderAll(delegate, parser.value(screenshotsOption), only);
            QCoreApplication::quit();
        });
        app.exec();
        for (const QString& f : failures)
            complain(f);
        return failures.isEmpty() ? 0 : 1;
    }
    StartupTrace::mark(u"event loop"_s);
    return app.exec();
}

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    // This is asked after run() has returned, when its application, delegate and automation server
    // are destroyed. If exec() comes back at all, its text is reported and the status is 1.
    if (PhoneRestart::isRequested()) {
        complain(PhoneRestart::exec());
        return 1;
    }
    return status;
}
