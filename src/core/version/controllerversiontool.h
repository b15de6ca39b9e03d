#pragma once

#include "core/tree/node.h"
#include "core/version/versiondata.h"

#include <QList>
#include <QString>

// Decides from the launch configuration whether the installed version may go
// on, is offered an upgrade or must upgrade, and supplies the text to show.
// A reminder in the persistent preferences lets the customer silence an
// offered upgrade until a newer version is announced. Main thread.
class ControllerVersionTool final
{
public:
    // Results of versionStateWith and handleJudgeVersion.
    enum State {
        UpToDate = 0,        // at least the newest version
        UpgradeRequired = 1,
        VersionFine = 2,     // listed as fine
        UpgradeOffered = 3,
        NothingToSay = 4,    // unusable configuration, no rule, or silenced
    };

    static ControllerVersionTool& shareVersionTool();

    // The installed version in the one-point form (1.2.3 gives 1.23); logs
    // the build version.
    static QString getCurVersion();
    // Every "." after the first removed.
    static QString onePointForm(const QString& version);
    // The leading decimal number of a version text, 0 when there is none.
    static double versionNumber(const QString& version);

    // Initialises the reminder, judges the configuration tree and keeps the
    // result as curState.
    int versionStateWith(const Node& config);
    int handleJudgeVersion(const Node& config);
    // The text of curState: the required upgrade's or the offer's message;
    // "" in the other states or when that text is absent or not text.
    QString getHintMsg() const;
    // Opens the upgrade address of the configuration last judged; false
    // when there is none, it is no web address, or nothing could open it.
    bool upDataVersion() const;

    // "VersionHintMsgFlag": "1" shows an offered upgrade, "0" silences it.
    static void setPopHintFlag(bool show);
    // Whether an offered upgrade is to be shown, given the newest version;
    // a newer one than recorded resets the reminder to "show".
    static bool isPopHintMsg(const QString& latestVersion);
    // Creates the reminder at the first check.
    static void resumeVersionParma();

    const QList<VersionData>& versionArray() const { return m_versionArray; }
    int curState() const { return m_curState; }
    const Node& appConfig() const { return m_appConfig; }
    QString forceHintMsg() const { return m_forceHintMsg; }
    QString updateHintMsg() const { return m_updateHintMsg; }

    static inline const QString kLatestVersionCode = QStringLiteral("LatestVersionCode");
    static inline const QString kVersionHintMsgFlag = QStringLiteral("VersionHintMsgFlag");

    // Tests: another build version ("" restores the real one), and the
    // state of a fresh process.
    static void setBuildVersion(const QString& version);
    static QString buildVersion();
    void reset();

private:
    ControllerVersionTool() = default;
    void parseUpgradeList(const Node& list);

    QList<VersionData> m_versionArray;
    int m_curState = NothingToSay;
    Node m_appConfig;
    QString m_forceHintMsg;
    QString m_updateHintMsg;
};
