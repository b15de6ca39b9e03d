/*
 * Checks how ControllerVersionTool judges the running build against a launch configuration, what
 * reminder it keeps in the Profile, and which update addresses it hands to UrlOpener. The helpers
 * build small XML configurations, the tool turns each into a state from 0 to 4 plus a hint, and
 * the tests compare these with the stored preferences and the recorded addresses. The tool, the
 * current profile directory and the URL handler are shared by the whole process, so init() must
 * put them in a known condition before a test judges anything.
 */
#include "core/common/profile.h"
#include "core/common/urlopener.h"
#include "core/tree/xmltreebuilder.h"
#include "core/version/controllerversiontool.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A launch configuration; entries is XML put inside IOS_upgradeList
// ("-" leaves the list out).
Node config(const QString& latest, const QString& entries = u"-"_s, const QString& extra = QString())
{
    // A latest of "-" leaves the element out, while an empty string still writes an empty element,
    // so the rows can tell a missing version from a blank one. The arguments go in as raw XML, so
    // a value holding "&" or "<" would have to be escaped by the caller.
    QString xml = u"<Application>"_s;
    if (latest != u"-"_s)
        xml += u"<IOS_latestVersion>%1</IOS_latestVersion>"_s.arg(latest);
    if (entries != u"-"_s)
        xml += u"<IOS_upgradeList>%1</IOS_upgradeList>"_s.arg(entries);
    xml += extra + u"</Application>"_s;
    return XmlTreeBuilder::parse(xml.toUtf8()).tree;
}

QString entry(const QString& version, const QString& state, const QString& details = u"新版本更好用"_s)
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside the details would
    // stay as it is. The state goes last here although it is the second parameter.
    return u"<e><version>%1</version><updateDetails>%2</updateDetails><updateState>%3</updateState></e>"_s.arg(
        version, details, state);
}

// Rows that expect state 1 with a hint compare against this text, so the two must change together.
const QString kForce = u"<IOS_forceHintMsg>请升级到最新版本</IOS_forceHintMsg>"_s;
const QString kUrl = u"<IOS_appUpdataUrl>https://example.com/tumopay</IOS_appUpdataUrl>"_s;
} // namespace

class TestVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void onePointForm_data();
    void onePointForm();
    void curVersionIsTheBuildVersion();
    void judge_data();
    void judge();
    void silencedOfferComesBackWithANewerVersion();
    void laterKeepsTheOffer();
    void reminderIsMadeOnce();
    void upDataVersion_data();
    void upDataVersion();
    void upDataVersionNeedsConfigAndOpener();

private:
    // Held by pointer so that init() can replace the directory, and with it the stored
    // preferences, for each test.
    std::unique_ptr<QTemporaryDir> m_profile;
    // Filled by the handler from init(); an empty list shows that no address reached that handler.
    QList<QUrl> m_opened;
};

// Qt Test calls this before each test function and again before each data row, so rows can't
// influence one another through the stored reminder.
void TestVersion::init()
{
    m_profile = std::make_unique<QTemporaryDir>();
    Profile::setCurrentDirectory(m_profile->path());
    // The tool is a shared instance; without the reset, a configuration judged by an earlier test
    // would still be there when upDataVersionNeedsConfigAndOpener() expects none.
    ControllerVersionTool::shareVersionTool().reset();
    ControllerVersionTool::setBuildVersion(u"1.2.3"_s);
    m_opened.clear();
    // Returning true stands for an address the platform opened. The lambda captures this, so
    // cleanup() has to take it out before the test object goes away.
    UrlOpener::setHandler([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
}

void TestVersion::cleanup()
{
    UrlOpener::setHandler({});
    // An empty build version brings back the compiled-in TUMOPAY_VERSION, as
    // curVersionIsTheBuildVersion() checks.
    ControllerVersionTool::setBuildVersion({});
}

void TestVersion::onePointForm_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three parts") << u"1.2.3"_s << u"1.23"_s;
    QTest::newRow("four parts") << u"2.0.1.7"_s << u"2.017"_s;
    QTest::newRow("two parts") << u"1.2"_s << u"1.2"_s;
    QTest::newRow("no point") << u"7"_s << u"7"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestVersion::onePointForm()
{
    QFETCH(QString, build);
    QFETCH(QString, expected);
    QCOMPARE(ControllerVersionTool::onePointForm(build), expected);
}

void TestVersion::curVersionIsTheBuildVersion()
{
    // Undoes the "1.2.3" set by init(), so that the default can be seen.
    ControllerVersionTool::setBuildVersion({});
    QCOMPARE(ControllerVersionTool::buildVersion(), QStringLiteral(TUMOPAY_VERSION));
    QCOMPARE(ControllerVersionTool::getCurVersion(), ControllerVersionTool::onePointForm(QStringLiteral(TUMOPAY_VERSION)));
    ControllerVersionTool::setBuildVersion(u"1.2.3"_s);
    QCOMPARE(ControllerVersionTool::getCurVersion(), u"1.23"_s);
}

void TestVersion::judge_data()
{
    QTest::addColumn<Node>("config");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("hint");

    // The entry carries the one-point form "1.23", not "1.2.3", because that is the text the tool
    // looks up.
    const QString fine = entry(u"1.23"_s, u"2"_s);
    QTest::newRow("1.2.3 against 1.23 is up to date") << config(u"1.23"_s, fine, kForce) << 0 << QString();
    QTest::newRow("older newest version") << config(u"1.1"_s, u"-"_s, kForce) << 0 << QString();
    QTest::newRow("leading number of the text") << config(u"1.23beta"_s, u"-"_s, kForce) << 0 << QString();
    QTest::newRow("no entry: required") << config(u"1.3"_s, entry(u"1.22"_s, u"2"_s), kForce) << 1
                                        << u"请升级到最新版本"_s;
    QTest::newRow("no list: required") << config(u"1.3"_s, u"-"_s, kForce) << 1 << u"请升级到最新版本"_s;
    // 1.230 equals 1.23 as a number, but entries are matched as text, so this one is passed over
    // and the update becomes required.
    QTest::newRow("entry text must match exactly") << config(u"1.3"_s, entry(u"1.230"_s, u"2"_s), kForce) << 1
                                                   << u"请升级到最新版本"_s;
    QTest::newRow("required without its message") << config(u"1.3"_s) << 1 << QString();
    // A nested element gives a node that isn't text; the state stays 1 and only the hint is empty.
    QTest::newRow("message that is not text") << config(u"1.3"_s, u"-"_s, u"<IOS_forceHintMsg><a>x</a></IOS_forceHintMsg>"_s)
                                              << 1 << QString();
    QTest::newRow("updateState 2: fine") << config(u"1.3"_s, fine, kForce) << 2 << QString();
    QTest::newRow("updateState 1: required") << config(u"1.3"_s, entry(u"1.23"_s, u"1"_s), kForce) << 1
                                             << u"请升级到最新版本"_s;
    // An updateState that is empty or outside 0 to 2 gives 4, and the force message isn't used as
    // a fallback.
    QTest::newRow("updateState empty") << config(u"1.3"_s, entry(u"1.23"_s, QString()), kForce) << 4 << QString();
    QTest::newRow("updateState 5") << config(u"1.3"_s, entry(u"1.23"_s, u"5"_s), kForce) << 4 << QString();
    QTest::newRow("updateState 0: offered") << config(u"1.3"_s, entry(u"1.23"_s, u"0"_s), kForce) << 3
                                            << u"新版本更好用"_s;
    // The second entry would give state 1, so a result of 2 shows that the search stops at the
    // first match.
    QTest::newRow("first entry of the version wins")
        << config(u"1.3"_s, entry(u"1.23"_s, u"2"_s) + entry(u"1.23"_s, u"1"_s), kForce) << 2 << QString();
    QTest::newRow("no newest version") << config(u"-"_s, fine, kForce) << 4 << QString();
    QTest::newRow("empty newest version") << config(QString(), fine, kForce) << 4 << QString();
    QTest::newRow("no Application") << XmlTreeBuilder::parse("<Other><a>1</a></Other>").tree << 4 << QString();
    QTest::newRow("Application is text") << XmlTreeBuilder::parse("<Application>x</Application>").tree << 4 << QString();
    QTest::newRow("not a map") << Node::text(u"x"_s) << 4 << QString();
    QTest::newRow("nothing") << Node() << 4 << QString();
}

void TestVersion::judge()
{
    QFETCH(Node, config);
    QFETCH(int, state);
    QFETCH(QString, hint);
    ControllerVersionTool& tool = ControllerVersionTool::shareVersionTool();
    QCOMPARE(tool.versionStateWith(config), state);
    QCOMPARE(tool.curState(), state);
    QCOMPARE(tool.getHintMsg(), hint);
    // The first check leaves a reminder behind whatever it found.
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"1"_s);
    // Only presence is checked, because the rows name different newest versions and some name
    // none.
    QVERIFY(!Profile::current().preferenceString(ControllerVersionTool::kLatestVersionCode).isEmpty());
}

// Walks one offer through its life: shown for 1.3, silenced, still silent when 1.3 is judged
// again, then shown for 1.4.
void TestVersion::silencedOfferComesBackWithANewerVersion()
{
    ControllerVersionTool& tool = ControllerVersionTool::shareVersionTool();
    const QString offer = entry(u"1.23"_s, u"0"_s);
    QCOMPARE(tool.versionStateWith(config(u"1.3"_s, offer)), 3);
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kLatestVersionCode), u"1.3"_s);
    // "不再提示"
    ControllerVersionTool::setPopHintFlag(false);
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"0"_s);
    QCOMPARE(tool.versionStateWith(config(u"1.3"_s, offer)), 4);
    QCOMPARE(tool.getHintMsg(), QString());
    // Judged a second time to show that a suppressed check doesn't itself switch the reminder back
    // on.
    QCOMPARE(tool.versionStateWith(config(u"1.3"_s, offer)), 4);
    // A higher newest version resets the reminder.
    QCOMPARE(tool.versionStateWith(config(u"1.4"_s, offer)), 3);
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"1"_s);
    QCOMPARE(Profile::current().preferenceString(ControllerVersionTool::kLatestVersionCode), u"1.4"_s);
    QCOMPARE(tool.getHintMsg(), u"新版本更好用"_s);
}

// Keeping the flag on leaves the same version on offer, in contrast to the silenced case above.
void TestVersion::laterKeepsTheOffer()
{
    ControllerVersionTool& tool = ControllerVersionTool::shareVersionTool();
    const Node c = config(u"1.3"_s, entry(u"1.23"_s, u"0"_s));
    QCOMPARE(tool.versionStateWith(c), 3);
    // "下次再说"
    ControllerVersionTool::setPopHintFlag(true);
    QCOMPARE(tool.versionStateWith(c), 3);
    // A flag that went missing reads as "do not show".
    Profile::current().removePreference(ControllerVersionTool::kVersionHintMsgFlag);
    // The recorded version is 1.3, so with the flag gone the same version stays quiet, while 1.31
    // is higher and is shown regardless.
    QVERIFY(!ControllerVersionTool::isPopHintMsg(u"1.3"_s));
    QVERIFY(ControllerVersionTool::isPopHintMsg(u"1.31"_s));
}

void TestVersion::reminderIsMadeOnce()
{
    Profile& p = Profile::current();
    // With nothing recorded yet, the current version 1.23 and a flag of "1" are written.
    ControllerVersionTool::resumeVersionParma();
    QCOMPARE(p.preferenceString(ControllerVersionTool::kLatestVersionCode), u"1.23"_s);
    QCOMPARE(p.preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"1"_s);
    ControllerVersionTool::setPopHintFlag(false);
    // 1.5 differs from the current 1.23, and the flag is "0" rather than "1", so an unwanted
    // rewrite by the next call would show in both values.
    p.setPreference(ControllerVersionTool::kLatestVersionCode, u"1.5"_s);
    ControllerVersionTool::resumeVersionParma();
    QCOMPARE(p.preferenceString(ControllerVersionTool::kLatestVersionCode), u"1.5"_s);
    QCOMPARE(p.preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"0"_s);
    // An empty record is made again.
    p.setPreference(ControllerVersionTool::kLatestVersionCode, QString());
    // An empty version counts as no record, so the flag returns from "0" to "1" as well.
    ControllerVersionTool::resumeVersionParma();
    QCOMPARE(p.preferenceString(ControllerVersionTool::kLatestVersionCode), u"1.23"_s);
    QCOMPARE(p.preferenceString(ControllerVersionTool::kVersionHintMsgFlag), u"1"_s);
}

// An address is opened only when it is http or https with a host; surrounding blanks are
// tolerated.
void TestVersion::upDataVersion_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://example.com/tumopay"_s << true;
    QTest::newRow("http with blanks") << u"  http://example.com/a?b=1 "_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no address") << u"下载页面"_s << false;
    QTest::newRow("local file") << u"file:///usr/bin/xterm"_s << false;
    QTest::newRow("other scheme") << u"javascript:alert(1)"_s << false;
    QTest::newRow("no host") << u"https://"_s << false;
}

void TestVersion::upDataVersion()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ControllerVersionTool& tool = ControllerVersionTool::shareVersionTool();
    tool.versionStateWith(config(u"1.3"_s, u"-"_s, u"<IOS_appUpdataUrl>%1</IOS_appUpdataUrl>"_s.arg(address)));
    QCOMPARE(tool.upDataVersion(), opened);
    // The handler accepts whatever it is given, so a size of 0 proves that the tool refused the
    // address before calling it.
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_opened.first(), QUrl(address.trimmed()));
}

// Each step removes one obstacle and meets the next: no configuration, then no handler, then a
// handler that reports failure.
void TestVersion::upDataVersionNeedsConfigAndOpener()
{
    ControllerVersionTool& tool = ControllerVersionTool::shareVersionTool();
    QVERIFY(!tool.upDataVersion());   // nothing judged yet
    tool.versionStateWith(config(u"1.3"_s, u"-"_s, kUrl));
    UrlOpener::setHandler({});
    QVERIFY(!tool.upDataVersion());   // no platform opener
    UrlOpener::setHandler([](const QUrl&) { return false; });
    QVERIFY(!tool.upDataVersion());   // the platform could not open it
    // The recording handler was installed only during the first call, so this shows that a tool
    // without a configuration never reached it.
    QVERIFY(m_opened.isEmpty());
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here too.
QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
