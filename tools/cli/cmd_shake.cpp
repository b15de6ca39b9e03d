// tumopay-cli shake: runs the app's shake detector over a recorded trace.
#include "clicommand.h"

#include "core/shake/shaketrace.h"
#include "core/shake/shaketraceanalyzer.h"
#include "core/shake/sounddurations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QResource>

using namespace Qt::StringLiterals;

namespace {

// The shipped start sound's length from the resource bundle, when one is
// found where the app looks for it.
int shippedStartSoundMs()
{
    // Tried in order: the environment variable first, then the folder of the executable, then the
    // build folder.
    QStringList candidates;
    if (const QString env = qEnvironmentVariable("TUMOPAY_RCC"); !env.isEmpty())
        candidates << env;
    candidates << QCoreApplication::applicationDirPath() + u"/tumopay.rcc"_s
               << QStringLiteral(TUMOPAY_BUILD_DIR "/resources/tumopay.rcc");
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path) || !QResource::registerResource(path))
            continue;
        // The ":/sounds" path can be read only while the bundle is registered, so loading must
        // come before unregistering.
        const auto table = SoundDurations::load(u":/sounds/durations.json"_s);
        // Unregistered before the result is looked at, so no path out of the loop leaves the
        // bundle registered.
        QResource::unregisterResource(path);
        if (table) {
            if (auto ms = table->durationMs(u"tumo_audio_start.mp3"_s))
                return *ms;
        }
    }
    // Reached when no candidate exists, registers and holds a length for the start sound.
    return SoundDurations::kDefaultStartSoundMs;
}

int runShake(const QStringList& args)
{
    QString tracePath;
    // -1 means that the option wasn't given; 0 is a valid length and has to stay distinct from it.
    int soundMs = -1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == u"--sound-ms"_s) {
            bool ok = false;
            // With no argument after the option, ok stays false, so a trailing "--sound-ms" is
            // refused just like "abc" or "-5".
            soundMs = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : -1;
            if (!ok || soundMs < 0) {
                Cli::err(u"tumopay-cli shake: --sound-ms needs a number of milliseconds (0 or more)"_s);
                return 2;
            }
            // Steps over the number, which would otherwise be taken for the trace path.
            ++i;
        } else if (a.startsWith(u"--"_s)) {
            Cli::err(u"tumopay-cli shake: unknown option '%1'"_s.arg(a));
            return 2;
        } else if (tracePath.isEmpty()) {
            // A lone "-" gets here because only a double dash marks an option; it stands for
            // standard input.
            tracePath = a;
        } else {
            Cli::err(u"tumopay-cli shake: one trace only"_s);
            return 2;
        }
    }
    if (tracePath.isEmpty()) {
        Cli::err(u"usage: tumopay-cli shake TRACE.csv|- [--sound-ms N]"_s);
        return 2;
    }

    QString error;
    const QByteArray csv = Cli::readFileOrStdin(tracePath, &error);
    // The error text decides, not the data, because an empty input isn't by itself a read failure.
    if (!error.isEmpty()) {
        Cli::err(u"tumopay-cli shake: "_s + error);
        return 1;
    }
    const auto trace = ShakeTrace::parse(csv, &error);
    if (!trace) {
        Cli::err(u"tumopay-cli shake: %1: %2"_s.arg(tracePath, error));
        return 1;
    }
    // The shipped length is looked up only when neither the option nor a sound column is there.
    // With a column and no option, soundMs stays at -1.
    if (soundMs < 0 && !trace->hasSoundColumn())
        soundMs = shippedStartSoundMs();

    // max() turns that remaining -1 into 0, so the analyser doesn't receive a negative length.
    for (const ShakeEvent& e : ShakeTraceAnalyzer::analyse(*trace, std::max(soundMs, 0))) {
        Cli::out((e.kind == ShakeEvent::Kind::Recognised ? u"recognised %1"_s : u"ended %1"_s).arg(e.index));
    }
    return 0;
}

const CliRegistration registration({
    u"shake"_s,
    u"shake TRACE.csv|- [--sound-ms N]"_s,
    u"runs the shake detector over an accelerometer trace (CSV x,y,z[,sound] in g, 15 a second) and prints "
    "'recognised N' / 'ended N' per event, N the 0-based sample; without a sound column the start sound "
    "plays N ms (default: the shipped sound's length)"_s,
    runShake,
});

} // namespace
