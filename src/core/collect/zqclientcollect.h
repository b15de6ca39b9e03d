#pragma once

#include "core/collect/clientactionfile.h"
#include "core/net/connection_parser_delegate.h"

#include <QObject>
#include <QString>
#include <memory>

// The client information collection: once per installed version a record
// of basic device information, and a log of actions (launch, login) kept in
// the action file and sent in batches. Both go out only on Wi-Fi; what the
// collection server has accepted is forgotten.
class ZQClientCollect final : public QObject, public Connection_Parser_Delegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZQClientCollect)
public:
    static constexpr int kMaxRecords = 100;     // the action file holds no more
    static constexpr int kLaunchBatchSize = 20; // a launch that finds as many sends them

    static ZQClientCollect& share();
    // Forgets the instance (tests start clean); the next share() creates it
    // anew from the profile and the device information of that moment.
    static void resetShared();
    ~ZQClientCollect() override;

    // Appends an action record for the action name; the second argument is
    // not recorded.
    void collectClientInfoWithFunctionUserStat(const QString& functionUseStat, const QString& other = {});
    int getCollectedDataCount() const;
    // Sends every recorded action, on Wi-Fi only.
    void sendClientInfo();

    void collectPublishChannel(const QString& channel) { m_publish_channel = channel; }
    void collectAppName(const QString& name) { m_app_name = name; }
    void collectClientID(const QString& clientId) { m_clientId = clientId; }
    void collectBasicOtherInfo(const QString& other) { m_base_Other = other; }
    // The platform's push token, when there is one.
    void collectDeviceToken(const QString& token);
    // Builds the basic-information body, once per installed version.
    void collectBasicInfoBody();
    // Sends the basic information until the server has accepted it, on Wi-Fi only.
    void sendBasicInfo();
    // "无网络", "wifi" or "非wifi".
    QString getAccess_internet_type() const;

    // The launch's part: records "加载应用", sends a batch of 20 or more,
    // then the basic information.
    void collectLaunchActions();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    QString clientActionInfoFilePath() const { return m_clientActionInfoFilePath; }
    QString device_id() const { return m_device_id; }
    QString app_name() const { return m_app_name; }
    QString publish_channel() const { return m_publish_channel; }
    QString actionInfoBody() const { return m_actionInfoBody; }

    // Connection identifiers of the two collection interfaces.
    enum ConnectID { BasicInfoConnection = 0, ActionInfoConnection = 1 };

private:
    ZQClientCollect();
    void writeRecords(const QList<ClientActionRecord>& records);
    void forgetSentRecords();

    ClientActionFile m_file;
    QString m_clientActionInfoFilePath;
    QString m_device_id;
    QString m_app_name;
    QString m_app_version;
    QString m_publish_channel;
    QString m_device_type;
    QString m_screen_resolution;
    QString m_os_type;
    QString m_os_version;
    QString m_device_token;
    QString m_first_use_time;
    QString m_clientId;
    QString m_base_Other;
    QString m_last_open_time;
    QString m_last_close_time;
    QString m_access_internet_type;
    QString m_user_location;
    QString m_action_Other;
    QString m_actionInfoBody;
    // Records of the batch in flight that are still at the head of the file.
    int m_nSentPending = 0;
    bool m_bBatchInFlight = false;
};
