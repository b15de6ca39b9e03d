// --help and --version of the programs: asked for how, and one line per option.

#include "core/common/commandlinehelp.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Request = CommandLineHelp::Request;
// Lets the optional travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(std::optional<CommandLineHelp::Request>)

class TestCommandLineHelp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requested_data();
    void requested();
    void everyOptionOnOneLine();
};

void TestCommandLineHelp::requested_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<Request>>("expected");
    // An empty optional means that neither help nor version was asked for and the program starts
    // normally.
    QTest::newRow("none") << QStringList{} << std::optional<Request>();
    QTest::newRow("other options") << QStringList{u"--profile"_s, u"p"_s} << std::optional<Request>();
    QTest::newRow("--help") << QStringList{u"--help"_s} << std::optional<Request>(Request::Help);
    // The search goes on past other options and their values, here past 150.
    QTest::newRow("-h after others") << QStringList{u"--zoom"_s, u"150"_s, u"-h"_s} << std::optional<Request>(Request::Help);
    QTest::newRow("Qt's -help") << QStringList{u"-help"_s} << std::optional<Request>(Request::Help);
    QTest::newRow("--help-all") << QStringList{u"--help-all"_s} << std::optional<Request>(Request::Help);
    QTest::newRow("--version") << QStringList{u"--version"_s} << std::optional<Request>(Request::Version);
    QTest::newRow("-v") << QStringList{u"-v"_s} << std::optional<Request>(Request::Version);
    // The order of the arguments decides, and neither request has priority over the other.
    QTest::newRow("first one wins") << QStringList{u"-v"_s, u"--help"_s} << std::optional<Request>(Request::Version);
    // What follows -- is no longer an option by the usual convention, so --help there is not a
    // request.
    QTest::newRow("after --") << QStringList{u"--"_s, u"--help"_s} << std::optional<Request>();
}

void TestCommandLineHelp::requested()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<Request>, expected);
    QCOMPARE(CommandLineHelp::requested(arguments), expected);
}

void TestCommandLineHelp::everyOptionOnOneLine()
{
    // The description contains a line break, which the help text has to turn into a space.
    const QCommandLineOption profile(u"profile"_s,
                                     u"Keep preferences under DIR,\nacross several lines of source text that would wrap."_s,
                                     u"DIR"_s);
    const QCommandLineOption screen(u"screen"_s, u"Screen height."_s, u"568|480"_s, u"568"_s);
    const QCommandLineOption quiet({u"q"_s, u"quiet"_s}, u"No log."_s);
    QCommandLineOption hidden(u"secret"_s, u"Not for users."_s);
    // A hidden option can be handed over with the rest; the help leaves it out by its flag.
    hidden.setFlags(QCommandLineOption::HiddenFromHelp);

    CommandLineHelp help(u"usage: prog [OPTIONS]"_s, u"What prog is."_s);
    help.addOptions(u"options:"_s, {profile, screen, quiet, hidden});
    help.setFooter(u"More."_s);
    const QStringList lines = help.text().split(u'\n');

    QCOMPARE(lines.first(), u"usage: prog [OPTIONS]"_s);
    // Option lines are recognised by two spaces and a dash, which keeps out the usage, the heading
    // and the footer.
    const QStringList optionLines = lines.filter(QRegularExpression(u"^  -"_s));
    // Descriptions line up behind the widest option. That is --screen 568|480 with 16 characters,
    // so with two spaces on either side each description starts after 20 characters; --profile DIR
    // has 13 and gets five spaces. A default is added only where the option has one.
    QCOMPARE(optionLines,
             (QStringList{u"  --profile DIR     Keep preferences under DIR, across several lines of source text that would wrap."_s,
                          u"  --screen 568|480  Screen height. (default: 568)"_s,
                          u"  -q, --quiet       No log."_s}));
    // The name must be missing from the whole text, not only from the option lines.
    QVERIFY(!help.text().contains(u"secret"_s));
    // Nothing wrapped onto a line of its own.
    for (const QString& line : lines)
        QVERIFY2(!line.startsWith(u"   "_s), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestCommandLineHelp)
#include "tst_commandlinehelp.moc"
