/*
 * Compares the running build with a configuration tree and decides whether an upgrade is required,
 * offered or not worth mentioning. versionStateWith seeds the profile's preferences, then judges
 * the configuration and keeps the state, the hint texts and the configuration in the object.
 * getHintMsg and upDataVersion read those kept values, so they belong after it. Whether an
 * optional upgrade is offered also depends on the profile, which remembers the newest version
 * announced and whether its hint is still wanted.
 */
#include "core/version/controllerversiontool.h"

#include "core/common/profile.h"
#include "core/common/textbool.h"
#include "core/common/urlopener.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
QString& buildVersionOverride()
{
    static QString v;
    return v;
}

// The text of a configuration value; values that are not text count as absent.
QString textOf(const Node& n)
{
    return n.isText() ? n.toText() : QString();
}

// The leading integer of a text, saturated, 0 when there is none.
int integerValue(const QString& text)
{
    static const QRegularExpression re(u"^\\s*([+-]?\\d+)"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    // The pattern lets only a sign and digits through, so a failed conversion means a number
    // beyond 64 bits; its sign picks the end of the int range.
    if (!ok)
        return m.captured(1).startsWith(u'-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return int(std::clamp<qlonglong>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

ControllerVersionTool& ControllerVersionTool::shareVersionTool()
{
    static ControllerVersionTool tool;
    return tool;
}

// An empty version removes the override, and buildVersion falls back to the compiled-in one.
void ControllerVersionTool::setBuildVersion(const QString& version)
{
    buildVersionOverride() = version;
}

QString ControllerVersionTool::buildVersion()
{
    return buildVersionOverride().isEmpty() ? QStringLiteral(TUMOPAY_VERSION) : buildVersionOverride();
}

QString ControllerVersionTool::onePointForm(const QString& version)
{
    const qsizetype dot = version.indexOf(u'.');
    if (dot < 0)
        return version;
    // Later dots go so that the whole version reads as one decimal number: "1.2.3" becomes "1.23".
    QString rest = version.mid(dot + 1);
    rest.remove(u'.');
    return version.left(dot + 1) + rest;
}

// Reads the leading decimal number and ignores what follows: "2.5 beta" gives 2.5, and text that
// starts with no number gives 0.
double ControllerVersionTool::versionNumber(const QString& version)
{
    static const QRegularExpression re(u"^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"_s);
    const QRegularExpressionMatch m = re.match(version);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    return ok ? v : 0;
}

QString ControllerVersionTool::getCurVersion()
{
    const QString build = buildVersion();
    qInfo().noquote() << u"当前版本号：%1"_s.arg(build);
    return onePointForm(build);
}

int ControllerVersionTool::versionStateWith(const Node& config)
{
    resumeVersionParma();
    m_curState = handleJudgeVersion(config);
    return m_curState;
}

void ControllerVersionTool::parseUpgradeList(const Node& list)
{
    m_versionArray.clear();
    if (!list.isMap())
        return;
    for (const QString& key : list.keys()) {
        const Node entry = list.value(key);
        // A field that is not text becomes an empty string; the entry itself stays in the list.
        m_versionArray.append({textOf(entry.value(u"version"_s)), textOf(entry.value(u"updateDetails"_s)),
                               textOf(entry.value(u"updateState"_s))});
    }
}

int ControllerVersionTool::handleJudgeVersion(const Node& config)
{
    if (!config.isMap())
        return NothingToSay;
    m_appConfig = config;
    const Node application = config.value(u"Application"_s);
    if (!application.isMap())
        return NothingToSay;
    const QString latest = textOf(application.value(u"IOS_latestVersion"_s));
    if (latest.isEmpty())
        return NothingToSay;
    const QString current = getCurVersion();
    if (versionNumber(current) >= versionNumber(latest))
        return UpToDate;

    // Stored before the list is searched, because both ways to UpgradeRequired below show this
    // text.
    m_forceHintMsg = textOf(application.value(u"IOS_forceHintMsg"_s));
    parseUpgradeList(application.value(u"IOS_upgradeList"_s));
    // Matched as text in the one-point form: build 1.2.3 finds an entry "1.23" but not "1.2.3".
    // The first of several equal entries wins.
    const auto entry = std::find_if(m_versionArray.cbegin(), m_versionArray.cend(),
                                    [&current](const VersionData& v) { return v.version == current; });
    // An outdated build that the list does not mention has to upgrade.
    if (entry == m_versionArray.cend())
        return UpgradeRequired;
    // Caught before the switch, since integerValue turns empty text into 0 and the entry would
    // then count as an optional upgrade.
    if (entry->hintFlag.isEmpty())
        return NothingToSay;
    switch (integerValue(entry->hintFlag)) {
    case 2: return VersionFine;
    case 1: return UpgradeRequired;
    case 0:
        if (!isPopHintMsg(latest))
            return NothingToSay;
        m_updateHintMsg = entry->hintMsg;
        return UpgradeOffered;
    default: return NothingToSay;
    }
}

QString ControllerVersionTool::getHintMsg() const
{
    switch (m_curState) {
    case UpgradeRequired: return m_forceHintMsg;
    case UpgradeOffered: return m_updateHintMsg;
    default: return QString();
    }
}

bool ControllerVersionTool::upDataVersion() const
{
    const Node application = m_appConfig.value(u"Application"_s);
    if (!application.isMap())
        return false;
    const QString address = textOf(application.value(u"IOS_appUpdataUrl"_s)).trimmed();
    if (address.isEmpty())
        return false;
    // Strict parsing leaves a malformed address invalid instead of letting Qt repair it, so the
    // check below refuses it.
    const QUrl url(address, QUrl::StrictMode);
    // Only web addresses: the configuration comes from outside, and the
    // desktop's opener would also start local files and other handlers.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return false;
    return UrlOpener::openURL(url);
}

void ControllerVersionTool::setPopHintFlag(bool show)
{
    Profile::current().setPreference(kVersionHintMsgFlag, show ? u"1"_s : u"0"_s);
}

bool ControllerVersionTool::isPopHintMsg(const QString& latestVersion)
{
    Profile& profile = Profile::current();
    const QString seen = profile.preferenceString(kLatestVersionCode);
    if (versionNumber(seen) < versionNumber(latestVersion)) {
        profile.setPreference(kVersionHintMsgFlag, u"1"_s);
        profile.setPreference(kLatestVersionCode, latestVersion);
        profile.synchronize();
        return true;
    }
    return textBoolValue(profile.preferenceString(kVersionHintMsgFlag));
}

void ControllerVersionTool::resumeVersionParma()
{
    Profile& profile = Profile::current();
    // Only a profile with no stored version is seeded, so a hint the user switched off stays off
    // across later checks.
    if (!profile.preferenceString(kLatestVersionCode).isEmpty())
        return;
    profile.setPreference(kVersionHintMsgFlag, u"1"_s);
    profile.setPreference(kLatestVersionCode, getCurVersion());
    profile.synchronize();
}

// Clears what the last check left in the object; the profile's preferences and the build version
// override stay.
void ControllerVersionTool::reset()
{
    m_versionArray.clear();
    m_curState = NothingToSay;
    m_appConfig = Node();
    m_forceHintMsg.clear();
    m_updateHintMsg.clear();
}
