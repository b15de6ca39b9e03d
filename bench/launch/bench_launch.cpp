// Launch to first paint: the real tumopay (--quit-after-first-paint, a
// returning customer's profile, the network off so that nothing outside
// counts) against the reference window with the same platform plugin, the
// same scale factor and the phone's CJK font, started in turn; offscreen and
// on a virtual X display. Each program's own measure from the moment it was
// started is taken.
#include "bench/common/figures.h"
#include "bench/common/launchedprocess.h"
#include "bench/common/stats.h"
#include "bench/common/xvfbdisplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Capture 1 is the time in ms, capture 2 the scale factor the phone chose.
const QString kPhonePaint = QStringLiteral("^tumopay: first paint after ([0-9.]+) ms \\(scale ([0-9.]+)\\)");
// Only digits and dots match, so the -1.0 the reference prints when it has no start moment counts
// as no paint.
const QString kReferencePaint = QStringLiteral("^reference: first paint after ([0-9.]+) ms");

struct Setup
{
    QString name;          // "offscreen", "xvfb"
    QStringList platform;  // arguments naming the platform plugin
    QProcessEnvironment env;
};

// One launch of program; its first-paint time in ms, or -1.
double launch(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& pattern,
              QString* scale = nullptr)
{
    // Local, so its destructor ends the program on every way out.
    LaunchedProcess p;
    p.setEnvironment(env);
    if (!p.start(program, args))
        return -1;
    const QRegularExpressionMatch m = p.waitForLine(pattern, 30000);
    // Waiting for the program to exit by itself keeps one launch from overlapping the next. One
    // still there after 10 s is ended by the destructor.
    p.waitForExit(10000);
    if (!m.hasMatch())
        return -1;
    // Capture 2 exists only in the phone's pattern, so callers pass scale only with that one.
    if (scale)
        *scale = m.captured(2);
    return m.captured(1).toDouble();
}

// Measures one platform: two unrecorded launches of each program, then the timed pairs, then a
// table row and three figures. The first failed launch returns false, and no figure of this
// platform is recorded.
bool measure(const Setup& s, const QString& tumopay, const QString& reference, const QString& profile, int runs,
             Figures& figures)
{
    const QStringList phoneArgs = s.platform
        + QStringList{QStringLiteral("--profile"), profile, QStringLiteral("--network"), QStringLiteral("offline"),
                      QStringLiteral("--quit-after-first-paint")};
    // The phone picks its scale factor from the screen; the reference gets
    // the same one.
    QString scale;
    // Not timed: these launches bring the programs and their libraries into the file cache, and
    // they yield the scale the reference needs, so they come before its environment is made.
    for (int i = 0; i < 2; ++i) {
        if (launch(tumopay, phoneArgs, s.env, kPhonePaint, &scale) < 0) {
            std::fprintf(stderr, "bench_launch: tumopay did not paint (%s)\n", qPrintable(s.name));
            return false;
        }
    }
    // A copy, so the phone goes on choosing its scale itself while the reference has it set.
    QProcessEnvironment referenceEnv = s.env;
    referenceEnv.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    for (int i = 0; i < 2; ++i) {
        if (launch(reference, s.platform, referenceEnv, kReferencePaint) < 0) {
            std::fprintf(stderr, "bench_launch: the reference window did not paint (%s)\n", qPrintable(s.name));
            return false;
        }
    }
    std::vector<double> phone, ref, ratios;
    for (int r = 0; r < runs; ++r) {
        double a = -1, b = -1;
        // In turn, the order reversed every other run.
        if (r % 2 == 0) {
            a = launch(tumopay, phoneArgs, s.env, kPhonePaint);
            b = launch(reference, s.platform, referenceEnv, kReferencePaint);
        } else {
            b = launch(reference, s.platform, referenceEnv, kReferencePaint);
            a = launch(tumopay, phoneArgs, s.env, kPhonePaint);
        }
        // b is a divisor and so must be above 0. One failed launch gives up the platform rather
        // than leaving a pair incomplete.
        if (a < 0 || b <= 0)
            return false;
        phone.push_back(a);
        ref.push_back(b);
        ratios.push_back(a / b);
    }
    // The median of each pair's ratio, not the ratio of the two medians: a slow spell that turns
    // 300 over 200 ms into 600 over 400 leaves that pair at 1.5.
    const double ratio = Stats::median(ratios);
    std::printf("%-9s %6s %10.1f %10.1f %7.2f %7.1f%% %7.1f%%\n", qPrintable(s.name), qPrintable(scale), Stats::median(phone),
                Stats::median(ref), ratio, Stats::cvPercent(phone), Stats::cvPercent(ref));
    std::fflush(stdout);
    const std::string id = "launch." + s.name.toStdString();
    // atMost admits the budget itself: 1.5 passes, 1.51 is over.
    figures.atMost(id, ratio, 1.5, "x", "launch to first paint of the home screen over the reference window, " + s.name.toStdString());
    figures.report(id + ".ms", Stats::median(phone), "ms", "launch to first paint of the home screen");
    figures.report(id + ".reference.ms", Stats::median(ref), "ms", "the reference window's");
    return true;
}

} // namespace

// Returns 0 when each chosen platform was measured, 1 on bad arguments, a missing program or a
// failed measurement. A figure over its budget shows as OVER in the table and does not change the
// exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_launch"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Launch to first paint of tumopay's home screen against a minimal reference window (same Qt, platform\n"
        "plugin, scale factor and CJK font), started in turn, offscreen and on a virtual X display."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Launches of each (default 11)."),
                                  QStringLiteral("N"), QStringLiteral("11"));
    const QCommandLineOption platforms(QStringLiteral("platforms"),
                                       QStringLiteral("offscreen, xvfb or both (default both)."), QStringLiteral("WHICH"),
                                       QStringLiteral("both"));
    const QCommandLineOption build(QStringLiteral("build"), QStringLiteral("The build folder (default: this one's)."),
                                   QStringLiteral("DIR"), QStringLiteral(TUMOPAY_BUILD_DIR));
    parser.addOptions({runs, platforms, build});
    parser.process(app);
    bool ok = false;
    const int n = parser.value(runs).toInt(&ok);
    const QString which = parser.value(platforms);
    if (!ok || n < 1 || n > 1000 || (which != u"both" && which != u"offscreen" && which != u"xvfb")) {
        std::fprintf(stderr, "bench_launch: --runs takes 1 to 1000, --platforms offscreen, xvfb or both\n");
        return 1;
    }
    const QString tumopay = parser.value(build) + QStringLiteral("/src/app/tumopay");
    const QString reference = parser.value(build) + QStringLiteral("/bench/launch/bench_launch_reference");
    // Checked up front, so a missing program is named at once instead of showing up as a launch
    // that did not paint.
    for (const QString& program : {tumopay, reference}) {
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "bench_launch: %s is not built\n", qPrintable(program));
            return 1;
        }
    }

    // A returning customer: the terms of use accepted at an earlier launch.
    QTemporaryDir profile;
    // The folder is removed when profile is destroyed, so profile has to stay in scope for all the
    // launches below.
    QFile preferences(QDir(profile.path()).filePath(QStringLiteral("preferences.ini")));
    if (!profile.isValid() || !preferences.open(QIODevice::WriteOnly)
        || preferences.write("[General]\nZQTumoPay_HideProtocolView=true\n") < 0) {
        std::fprintf(stderr, "bench_launch: cannot make a profile\n");
        return 1;
    }
    // Closed before the first launch, since closing writes out what QFile still buffers and the
    // phone is to find the line.
    preferences.close();

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // Taken out so that the caller's shell does not fix the scale the phone is to choose; the
    // platform comes from the -platform argument.
    base.remove(QStringLiteral("QT_SCALE_FACTOR"));
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    base.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;qt.qpa.*=false"));

    Figures figures;
    Figures::printLoad("start");
    std::printf("\nfirst paint, median of %d launches each taken in turn (ms since the launcher started it)\n", n);
    std::printf("%-9s %6s %10s %10s %7s %8s %8s\n", "platform", "scale", "tumopay", "reference", "ratio", "cv", "cv ref");
    bool all = true;
    if (which != u"xvfb") {
        Setup offscreen{QStringLiteral("offscreen"), {QStringLiteral("-platform"), QStringLiteral("offscreen")}, base};
        all = measure(offscreen, tumopay, reference, profile.path(), n, figures) && all;
    }
    if (which != u"offscreen") {
        // Lives to the end of this block, so the display outlasts the launches on it and is gone
        // before the final load line.
        XvfbDisplay x;
        if (!x.start(1920, 1080)) {
            std::fprintf(stderr, "bench_launch: %s\n", qPrintable(x.error()));
            all = false;
        } else {
            QProcessEnvironment env = base;
            env.insert(QStringLiteral("DISPLAY"), x.display());
            // Keeps the programs from finding the session's Wayland compositor; DISPLAY alone is
            // to lead them to Xvfb.
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            Setup xvfb{QStringLiteral("xvfb"), {QStringLiteral("-platform"), QStringLiteral("xcb")}, env};
            // measure() stands before all in the &&, so this platform is measured even when the
            // offscreen one failed.
            all = measure(xvfb, tumopay, reference, profile.path(), n, figures) && all;
        }
    }
    Figures::printLoad("end");
    figures.printTable();
    return all ? 0 : 1;
}
