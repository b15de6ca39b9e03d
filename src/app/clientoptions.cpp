/*
 * Builds each command-line option once as a const member, registers the whole set with the parser
 * and lists the same set in the help text. Two functions work on the plain argument list without
 * the parser: answerHelpOrVersion() prints and hands back an exit status, and rawValue() scans for
 * a single option. DisplaySetup calls rawValue() because it needs the zoom, platform and geometry
 * before an application object exists.
 */
#include "clientoptions.h"

#include "core/common/commandlinehelp.h"
#include "core/common/profile.h"

using namespace Qt::StringLiterals;

ClientOptions::ClientOptions()
    : profile(u"profile"_s,
              u"Keep preferences, documents, library, cookies and screenshots under DIR (default: %1)."_s.arg(
                  Profile::defaultDirectory()),
              u"DIR"_s),
      config(u"config"_s,
             u"Read the deployment (interface table, keys, extra CA certificates) from FILE (default: the shipped one, without keys)."_s,
             u"FILE"_s),
      screen(u"screen"_s, u"Phone screen height in points: 568 or 480."_s, u"568|480"_s, u"568"_s),
      zoom(u"zoom"_s,
           u"Window zoom in percent, or fit: the largest of 200, 150, 100, 75 at which two windows stand side by side on the screen (default: fit; offscreen: 200)."_s,
           u"75|100|150|200|fit"_s),
      automation(u"automation"_s, u"Listen for automation commands (JSON lines) on the local socket PATH."_s, u"PATH"_s),
      screenshots(u"screenshots"_s, u"Render the home screen, the open drawer and every known screen to OUTDIR/<name>.png, then exit."_s,
                  u"OUTDIR"_s),
      only(u"only"_s, u"With --screenshots: render only the screens NAME (comma-separated)."_s, u"NAME"_s),
      location(u"location"_s, u"Put the simulated phone at LAT,LON (degrees); the simulator and automation can move it."_s,
               u"LAT,LON"_s),
      network(u"network"_s,
              u"Start the simulated phone on this network: wifi, mobile or offline (the simulator and automation can change it)."_s,
              u"wifi|mobile|offline"_s),
      side(u"side"_s, u"Put the window in the left or right half of the screen, for two phones side by side."_s,
           u"left|right"_s),
      realHardwareAddress(u"real-hardware-address"_s,
                          u"Derive the device identifier from this machine's network interface instead of the "
                          "profile's own simulated address (two profiles are then one phone to the bank)."_s),
      quitAfterFirstPaint(u"quit-after-first-paint"_s,
                          u"Exit once the home screen has painted, printing the time since the process started (the launch benchmark's measure)."_s),
      traceStartup(u"trace-startup"_s, u"Print the time since the process started at each step of the start-up, on standard error."_s),
      platform(u"platform"_s, u"Qt platform plugin, e.g. offscreen for a run without a display."_s, u"NAME"_s),
      geometry(u"geometry"_s, u"Place the window at +X+Y on the desktop (X11)."_s, u"+X+Y"_s)
{
    m_parser.setApplicationDescription(
        u"The phone client of the shake-to-transfer service, in a phone window with simulator controls beside it."_s);
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    // The option members are all built by now: members are initialised in the order the header
    // declares them, before this body runs.
    m_parser.addOptions(options());
}

QList<QCommandLineOption> ClientOptions::options() const
{
    // Both the parser and the help take their options from this list, so a new member has to be
    // added here too, or it is neither accepted nor shown. The order here is the order in the
    // help.
    return {profile, config, screen, zoom, automation, screenshots, only, location, network, side, realHardwareAddress,
            quitAfterFirstPaint, traceStartup, platform, geometry};
}

QString ClientOptions::helpText() const
{
    CommandLineHelp help(u"usage: tumopay [OPTIONS]"_s, m_parser.applicationDescription());
    // These two come from the parser's own addHelpOption() and addVersionOption() and are not in
    // options(), so their entries are written by hand.
    QList<CommandLineHelp::Entry> entries = {{u"-h, --help"_s, u"Show this help and exit."_s},
                                            {u"-v, --version"_s, u"Show the version and exit."_s}};
    for (const QCommandLineOption& o : options())
        entries.append(CommandLineHelp::entryFor(o));
    help.addSection(u"options:"_s, entries);
    help.setFooter(u"Without a display: --platform offscreen (e.g. with --screenshots), or xvfb-run scripts/run.\n"
                   "SIGINT and SIGTERM end the program like closing its window."_s);
    return help.text();
}

std::optional<int> ClientOptions::answerHelpOrVersion(const QStringList& arguments) const
{
    // The first argument is the program name, which must not be taken for a request.
    const auto request = CommandLineHelp::requested(arguments.mid(1));
    // An empty result tells the caller to carry on starting up; a number tells it to stop with
    // that status.
    if (!request)
        return std::nullopt;
    if (*request == CommandLineHelp::Request::Help)
        CommandLineHelp::print(helpText());
    else
        CommandLineHelp::print(u"tumopay %1\n"_s.arg(QStringLiteral(TUMOPAY_VERSION)));
    return 0;
}

// Scans by hand, knowing only the one name it is asked for. With "--zoom 150 --zoom=fit" the first
// match stores 150 and the second overwrites it with fit, cut from position 7, just past the
// equals sign.
std::optional<QString> ClientOptions::rawValue(const QStringList& arguments, const QString& name)
{
    std::optional<QString> value;
    // Qt's own options, such as -platform, are also written with one dash.
    const QString single = u"-"_s + name;
    const QString dashed = u"--"_s + name;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A bare "--" ends the options; what follows is positional.
        if (a == u"--"_s)
            break;
        // The increment steps over the value, so it is not examined as an option itself. A name
        // standing last has no value and leaves an earlier one in place.
        if ((a == dashed || a == single) && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (a.startsWith(dashed + u'='))
            value = a.mid(dashed.size() + 1);
        else if (a.startsWith(single + u'='))
            value = a.mid(single.size() + 1);
    }
    return value;
}
