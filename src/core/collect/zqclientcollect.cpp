/*
 * Collects usage actions and basic device information and sends both to the collection server.
 * Actions are appended to a file and leave it when the server accepts the batch or the limit
 * pushes them out; the basic information lives in the profile's preferences as a finished body.
 * Requests end in callBackWithConnectID(), which tells the two kinds apart by their identifier.
 * One batch of actions is under way at a time, and m_nSentPending links it to the head of the
 * file.
 */
#include "core/collect/zqclientcollect.h"

#include "core/collect/clientactionxml.h"
#include "core/collect/clientdeviceinfo.h"
#include "core/collect/collectchecknetwork.h"
#include "core/collect/collectnetcontroller.h"
#include "core/common/profile.h"
#include "core/security/diviceid.h"

#include <QDateTime>
#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// The stored body doubles as the mark that it has been built, "1" under basicSendSuccess means
// accepted, and collectVersion names the version the body was built for.
const QString kBasicInfoBody = u"basicInfoBody"_s;
const QString kBasicSendSuccess = u"basicSendSuccess"_s;
const QString kCollectVersion = u"collectVersion"_s;

// Held by pointer, so that resetShared() can destroy the instance and share() make a new one.
std::unique_ptr<ZQClientCollect>& instance()
{
    static std::unique_ptr<ZQClientCollect> i;
    return i;
}

void complain(const QString& message)
{
    const QByteArray line = (u"tumopay: "_s + message + u'\n').toUtf8();
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
}
} // namespace

ZQClientCollect& ZQClientCollect::share()
{
    // Uses new because the constructor is private and out of reach for std::make_unique.
    if (!instance())
        instance().reset(new ZQClientCollect());
    return *instance();
}

void ZQClientCollect::resetShared()
{
    instance().reset();
}

ZQClientCollect::ZQClientCollect()
    : m_file(QDir(Profile::current().libraryPath()).filePath(u"ClientActionInfo.plist"_s))
{
    Profile& profile = Profile::current();
    const ClientDeviceInfo& info = ClientDeviceInfo::current();
    m_clientActionInfoFilePath = m_file.path();
    // The existence check protects the log: writing the empty list each time would wipe the
    // records of earlier runs.
    if (!m_file.exists() && !m_file.write({}))
        complain(u"cannot create the action file %1"_s.arg(m_clientActionInfoFilePath));
    m_device_id = u"iwifi"_s + DiviceID::uniqueGlobalDeviceIdentifier();
    // A new version reports its basic information again.
    if (profile.preferenceString(kCollectVersion) != info.buildVersion) {
        // With "1.0" stored and "1.1" running, both are cleared, so the body is built and sent
        // again. The stored version itself changes in collectBasicInfoBody().
        profile.setPreference(kBasicSendSuccess, QString());
        profile.setPreference(kBasicInfoBody, QString());
    }
    m_app_version = info.buildVersion;
    m_os_type = info.systemName;
    m_os_version = info.systemVersion;
    // The values below serve just to build the body, so they are not gathered when one is already
    // stored.
    if (!profile.preferenceString(kBasicInfoBody).isEmpty())
        return;
    m_device_type = info.deviceModel;
    const QSizeF window = info.keyWindowSize ? info.keyWindowSize() : QSizeF();
    // A default QSizeF is invalid, with sides of -1, so a missing window gives
    // "0.000000,0.000000"; a real one gives for example "1280.000000,800.000000".
    m_screen_resolution = QString::asprintf("%f,%f", window.isValid() ? window.width() : 0.0,
                                            window.isValid() ? window.height() : 0.0);
    m_first_use_time = QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd"_s);
}

ZQClientCollect::~ZQClientCollect() = default;

// Asks the probe at each call. The text is both recorded and compared: the two send methods look
// for exactly "wifi", so changing it here alone would stop all sending.
QString ZQClientCollect::getAccess_internet_type() const
{
    switch (CollectCheckNetwork::shareCheckNetwork().currentNetworkType()) {
    case CollectCheckNetwork::WiFi:
        return u"wifi"_s;
    case CollectCheckNetwork::Mobile:
        return u"非wifi"_s;
    case CollectCheckNetwork::NoNetwork:
        break;
    }
    return u"无网络"_s;
}

void ZQClientCollect::collectClientInfoWithFunctionUserStat(const QString& functionUseStat, const QString& other)
{
    Q_UNUSED(other)
    m_access_internet_type = getAccess_internet_type();
    // The whole file is read, changed and written back for each action.
    QList<ClientActionRecord> records = m_file.read();
    ClientActionRecord r;
    r.fields = {{u"device_id"_s, m_device_id},
                {u"last_open_time"_s, m_last_open_time},
                {u"last_close_time"_s, m_last_close_time},
                {u"access_internet_type"_s, m_access_internet_type},
                {u"user_location"_s, m_user_location},
                {u"function_use_stat"_s, functionUseStat},
                {u"other"_s, m_action_Other},
                {u"app_name"_s, m_app_name},
                {u"app_version"_s, m_app_version},
                {u"os_type"_s, m_os_type},
                {u"publish_channelType"_s, m_publish_channel},
                {u"os_version"_s, m_os_version}};
    // The oldest go first, so that the file never holds more than the limit.
    const qsizetype drop = qMax<qsizetype>(0, records.size() - (kMaxRecords - 1));
    // With 100 records in the file, drop is 100 - 99 = 1, and the append below brings the count
    // back to 100. With 99 or fewer nothing is dropped.
    records.remove(0, drop);
    // Dropped records come off the head, where those of a batch under way stand. If all 100 were
    // sent, 99 are left to forget, and the new record survives the server's acceptance.
    m_nSentPending = int(qMax<qsizetype>(0, m_nSentPending - drop));
    records.append(r);
    writeRecords(records);
}

void ZQClientCollect::writeRecords(const QList<ClientActionRecord>& records)
{
    if (!m_file.write(records))
        complain(u"cannot write the action file %1"_s.arg(m_clientActionInfoFilePath));
}

int ZQClientCollect::getCollectedDataCount() const
{
    return int(m_file.read().size());
}

void ZQClientCollect::sendClientInfo()
{
    // One batch at a time: a second one would carry the same records again.
    if (m_bBatchInFlight || getAccess_internet_type() != u"wifi"_s)
        return;
    const QList<ClientActionRecord> records = m_file.read();
    if (records.isEmpty())
        return;
    m_actionInfoBody = ClientActionXml::build(records);
    // Count and flag are set before the request goes out, so that an answer delivered during the
    // call finds them and can reset them.
    m_nSentPending = int(records.size());
    m_bBatchInFlight = true;
    // The peer reads the XML as it stands: not percent-encoded.
    CollectNetController::shareNetController().sendRequestWithID(ActionInfoConnection, u"clientActionInfo"_s,
                                                                 u"body="_s + m_actionInfoBody, this, false);
}

// An empty token is ignored, so the empty one passed at launch does not erase a token collected
// earlier.
void ZQClientCollect::collectDeviceToken(const QString& token)
{
    if (!token.isEmpty())
        m_device_token = token;
}

// A stored body is final for its version: a token or client ID collected later does not get into
// it. Whatever should be in it must be set before this call.
void ZQClientCollect::collectBasicInfoBody()
{
    Profile& profile = Profile::current();
    if (!profile.preferenceString(kBasicInfoBody).isEmpty())
        return;
    // Values go out as they are: the collection server expects them unescaped.
    QString body = u"device_id="_s + m_device_id;
    if (m_app_name.isEmpty())
        m_app_name = ClientDeviceInfo::current().displayName;
    body += u"&app_name="_s + m_app_name;
    // Leaves out the whole pair when the value is empty, whereas device_id, app_name and os_type
    // are always written.
    const auto optional = [&body](const QString& name, const QString& value) {
        if (!value.isEmpty())
            body += u'&' + name + u'=' + value;
    };
    optional(u"app_version"_s, m_app_version);
    optional(u"publish_channel"_s, m_publish_channel);
    optional(u"device_type"_s, m_device_type);
    optional(u"screen_resolution"_s, m_screen_resolution);
    body += u"&os_type="_s + m_os_type;
    optional(u"os_version"_s, m_os_version);
    optional(u"device_token"_s, m_device_token);
    optional(u"first_use_time"_s, m_first_use_time);
    optional(u"client_ID"_s, m_clientId);
    optional(u"other"_s, m_base_Other);
    profile.setPreference(kBasicInfoBody, body);
    // Without this the next start would see a different version and clear the body and the success
    // mark again.
    profile.setPreference(kCollectVersion, m_app_version);
}

// Sends the stored body, so collectBasicInfoBody() must have run before. The success mark is set
// by the callback, not here, so a failed attempt can be repeated.
void ZQClientCollect::sendBasicInfo()
{
    Profile& profile = Profile::current();
    if (profile.preferenceString(kBasicSendSuccess) == u"1"_s)
        return;
    if (getAccess_internet_type() != u"wifi"_s)
        return;
    CollectNetController::shareNetController().sendRequestWithID(
        BasicInfoConnection, u"clientBasicInfo"_s, profile.preferenceString(kBasicInfoBody), this, false);
}

void ZQClientCollect::collectLaunchActions()
{
    // Recorded before counting, so 19 stored actions and this one reach the batch size of 20. Off
    // Wi-Fi they stay in the file.
    collectClientInfoWithFunctionUserStat(u"加载应用"_s);
    if (getCollectedDataCount() >= kLaunchBatchSize)
        sendClientInfo();
    collectPublishChannel(u"AppStore"_s);
    collectDeviceToken({});
    collectBasicOtherInfo({});
    // Comes after the collect calls above, whose values it takes, and before the sending, which
    // needs the body.
    collectBasicInfoBody();
    sendBasicInfo();
}

void ZQClientCollect::forgetSentRecords()
{
    // Only what the server accepted goes: records added while the batch
    // was on its way stay for the next one.
    QList<ClientActionRecord> records = m_file.read();
    // The sent records are the oldest ones in the file. With 30 sent and 2 added since, the first
    // 30 go and 2 stay.
    records.remove(0, qMin<qsizetype>(m_nSentPending, records.size()));
    writeRecords(records);
}

void ZQClientCollect::callBackWithConnectID(int connectID, const Node& data, int netState)
{
    // Both must hold: the exchange succeeded and the server's own code is "000". Any other answer
    // counts as not accepted.
    const bool accepted = netState == 0 && data.stringByKey(u"data/errCode"_s) == u"000"_s;
    if (connectID == BasicInfoConnection) {
        if (accepted)
            Profile::current().setPreference(kBasicSendSuccess, u"1"_s);
        return;
    }
    if (connectID != ActionInfoConnection)
        return;
    if (accepted) {
        m_actionInfoBody.clear();
        // Must run before the count is zeroed below, as it removes that many records.
        forgetSentRecords();
    }
    // Reset after a failure too: the records are still in the file, and the next sendClientInfo()
    // may send them again. A flag left set would block every later batch.
    m_nSentPending = 0;
    m_bBatchInFlight = false;
}
