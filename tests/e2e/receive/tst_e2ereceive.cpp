// The whole receiving journey against the real sandbox bank: the payee is a
// real tumopay process driven through its automation socket; the payer is
// this test, speaking the protocol with the client library's signature and
// PIN block.

#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"
#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/tree/xmltreebuilder.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The environment variable wins over the path compiled in through the macro of the same name, so
// one test binary can run against another build tree. An unset and an empty variable both read as
// empty and fall back to the macro.
QString buildDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env;
}

// Where both phones stand.
const QString kLatitude = u"22.540000"_s;
// The client gets the pair joined as "22.540000,114.050000" on its command line, and the payer
// sends the same two strings in his query, so both positions agree to the last digit.
const QString kLongitude = u"114.050000"_s;

// The payer, "李四" of the sandbox's demo customers, on a device of his own.
class Payer
{
public:
    // The base ends in the bank's prefix and serves post(), which appends a request name: "/bank"
    // and "newLogin2" give "/bank/newLogin2". The root serves sandboxTool(), whose paths lie
    // beside the bank's, not under it.
    explicit Payer(QString base, QString sandboxRoot) : m_base(std::move(base)), m_root(std::move(sandboxRoot)) {}

    // Takes a complete URL, unlike post(). A failed request is not reported as such: the caller
    // gets whatever body arrived, which may be empty.
    QByteArray get(const QString& url)
    {
        QNetworkReply* reply = m_nam.get(QNetworkRequest(QUrl(url)));
        return wait(reply);
    }

    // The body goes out as given, so the caller has to form-encode it first. The session cookie
    // set by an earlier answer travels along by itself, because all requests share one network
    // manager.
    Node post(const QString& name, const QString& body)
    {
        QNetworkRequest request(QUrl(m_base + u'/' + name));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
        const QByteArray answer = wait(m_nam.post(request, body.toUtf8()));
        return XmlTreeBuilder::parse(answer).tree;
    }

    // Looks the cookie up as it would be sent with a login request, so its domain and path have to
    // match that address. Empty until an answer has set it, which is why payerLogsIn() fetches the
    // verification picture first.
    QString session() const
    {
        for (const QNetworkCookie& c : m_nam.cookieJar()->cookiesForUrl(QUrl(m_base + u"/newLogin2"_s)))
            if (c.name() == "TPSESSION")
                return QString::fromLatin1(c.value());
        return {};
    }

    // An answer that is not a JSON object becomes an empty one, so the values read from it come
    // out empty and fail at the caller's checks.
    QJsonObject sandboxTool(const QString& path)
    {
        return QJsonDocument::fromJson(get(m_root + path)).object();
    }

    // The prefix plus 40 hexadecimal digits, 48 characters in all. The hash input is fixed, so the
    // id is the same in each request and each run; login, binding, search and transfer have to
    // name the same device.
    const QString deviceId = u"iphoneid"_s
                             + QString::fromLatin1(QCryptographicHash::hash("e2e payer", QCryptographicHash::Sha1).toHex());

private:
    // Turns the asynchronous reply into a blocking call by running a local event loop until it
    // finishes or 20 seconds have passed. After a timeout the data is what had come in by then.
    // The body is read before the reply is scheduled for deletion.
    QByteArray wait(QNetworkReply* reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray data = reply->readAll();
        reply->deleteLater();
        return data;
    }

    QString m_base;
    QString m_root;
    // Holds the cookie jar, and with it the login. A second manager would start without a session.
    QNetworkAccessManager m_nam;
};

// The bank's result code. The checks in this test take "000" as success; an answer without the
// node does not equal it and fails the comparison.
QString code(const Node& tree)
{
    return tree.stringByKey(u"Data/errCode"_s);
}
} // namespace

class TestE2EReceive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void payeeRegistersShakesAndAcceptsOnePayment();

private:
    // Every exchange with the client goes through here, one request at a time. cmd() adds the
    // command name; tap(), waitFor() and widgetContaining() build on cmd().
    QJsonObject send(const QJsonObject& request);
    QJsonObject cmd(const QString& name, QJsonObject fields = {});
    bool tap(const QString& key, const QString& value);
    bool waitFor(const QString& key, const QString& value, int ms = 15000);
    // A visible widget whose text contains part, or an empty object.
    QJsonObject widgetContaining(const QString& part);
    QJsonObject waitContaining(const QString& part, int ms);
    void payerLogsIn(Payer& payer);

    // Declared first and so destroyed last: the directory with the sandbox's state, the profiles
    // and the socket outlives the processes that use it.
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_sandbox;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<QLocalSocket> m_socket;
    QString m_root;
};

void TestE2EReceive::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString state = m_dir.filePath(u"state"_s);
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // close(), which also frees the port for the sandbox to bind.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();

    m_sandbox = std::make_unique<QProcess>();
    m_sandbox->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sandbox->start(buildDir() + u"/sandbox/tumopay-sandbox"_s,
                     {u"--state"_s, state, u"--listen"_s, u"127.0.0.1:%1"_s.arg(port), u"--quiet"_s});
    QVERIFY2(m_sandbox->waitForStarted(10000), qPrintable(m_sandbox->errorString()));
    const QString clientJson = state + u"/client.json"_s;
    // The sandbox writes client.json when it starts. The wait also ends if the process dies, so a
    // crash is reported at once by the state check below and does not use up the 20 seconds.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(clientJson) || m_sandbox->state() != QProcess::Running; }, 20000));
    QCOMPARE(m_sandbox->state(), QProcess::Running);
    m_root = u"http://127.0.0.1:%1"_s.arg(port);

    // The test process loads the same file that the client gets through --config below, so payer
    // and payee work from one deployment.
    DeploymentConfig config;
    QString error;
    QVERIFY2(config.load(clientJson, &error), qPrintable(error));
    DeploymentConfig::setCurrent(config);

    // The payee has accepted the terms of use before.
    const QString profile = m_dir.filePath(u"payee"_s);
    // Setting the preference and synchronizing come before the client starts on the same
    // directory. Afterwards the test moves to a profile of its own, so that the two processes do
    // not share one.
    Profile::setCurrentDirectory(profile);
    Profile::current().setPreference(u"ZQTumoPay_HideProtocolView"_s, true);
    Profile::current().synchronize();
    Profile::setCurrentDirectory(m_dir.filePath(u"test"_s));

    // Unix limits a local socket's path to roughly a hundred bytes, and the temporary directory
    // already takes part of that; hence the one-letter name.
    const QString socketPath = m_dir.filePath(u"s"_s);
    m_client = std::make_unique<QProcess>();
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client->start(buildDir() + u"/src/app/tumopay"_s,
                    {u"--platform"_s, u"offscreen"_s, u"--automation"_s, socketPath, u"--profile"_s, profile,
                     u"--config"_s, clientJson, u"--location"_s, kLatitude + u',' + kLongitude});
    QVERIFY2(m_client->waitForStarted(10000), qPrintable(m_client->errorString()));
    m_socket = std::make_unique<QLocalSocket>();
    QVERIFY(QTest::qWaitFor(
        [this, &socketPath] {
            // Connecting fails until the client has opened its socket, so each round tries again
            // for up to 100 ms. As above, a client that has died ends the wait early.
            m_socket->connectToServer(socketPath);
            return m_socket->waitForConnected(100) || m_client->state() != QProcess::Running;
        },
        20000));
    QCOMPARE(m_client->state(), QProcess::Running);
    QVERIFY(waitFor(u"text"_s, u"收款"_s));
    // The launch checks lie over the home screen until the bank has answered.
    QVERIFY(cmd(u"wait"_s, {{u"name"_s, u"ZQShakeLoadingView"_s}, {u"gone"_s, true}, {u"ms"_s, 15000}}).value(u"ok"_s).toBool());
}

// Qt Test calls this even when initTestCase() failed, so either process may be null. The client
// goes before the bank it talks to. Each gets five seconds to leave after terminate() and is
// killed only then.
void TestE2EReceive::cleanupTestCase()
{
    m_socket.reset();
    for (auto* p : {m_client.get(), m_sandbox.get()}) {
        if (!p)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(5000);
    }
}

// The protocol is one JSON object per line. Compact output contains no raw line break, so the
// first '\n' ends the answer, which may come in several pieces. Without a full line the result is
// an empty object, whose missing "ok" reads as false. The 30 seconds of silence allowed here
// exceed the longest wait the test asks of the client, so the client's own timeout answers first.
QJsonObject TestE2EReceive::send(const QJsonObject& request)
{
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
    QByteArray answer;
    while (!answer.contains('\n') && m_socket->waitForReadyRead(30000))
        answer += m_socket->readAll();
    return QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
}

// The command goes under "cmd", because "name" is already the key for finding a widget:
// tap("text", "收款") sends cmd "tap" and text "收款".
QJsonObject TestE2EReceive::cmd(const QString& name, QJsonObject fields)
{
    fields.insert(u"cmd"_s, name);
    return send(fields);
}

bool TestE2EReceive::tap(const QString& key, const QString& value)
{
    // Screens slide in for 300 ms; a tap lands where the control has come to rest.
    QTest::qWait(400);
    const QJsonObject answer = cmd(u"tap"_s, {{key, value}});
    if (!answer.value(u"ok"_s).toBool())
        qWarning() << "tap" << value << answer;
    return answer.value(u"ok"_s).toBool();
}

// The waiting is done inside the client, up to ms milliseconds. On a timeout the name and text of
// the listed widgets are logged, which shows the screen the test was stuck on.
bool TestE2EReceive::waitFor(const QString& key, const QString& value, int ms)
{
    const QJsonObject answer = cmd(u"wait"_s, {{key, value}, {u"ms"_s, ms}});
    if (!answer.value(u"ok"_s).toBool()) {
        qWarning() << "wait" << value << answer;
        QStringList shown;
        for (const QJsonValue& v : cmd(u"tree"_s).value(u"widgets"_s).toArray())
            shown << v.toObject().value(u"name"_s).toString() + u'=' + v.toObject().value(u"text"_s).toString();
        qWarning().noquote() << "shown:" << shown.join(u" | "_s);
    }
    return answer.value(u"ok"_s).toBool();
}

QJsonObject TestE2EReceive::widgetContaining(const QString& part)
{
    for (const QJsonValue& v : cmd(u"tree"_s).value(u"widgets"_s).toArray())
        if (v.toObject().value(u"text"_s).toString().contains(part))
            return v.toObject();
    return {};
}

// Fetches the widget tree again and again from this side until a text contains the part. The
// result of qWaitFor is dropped because an empty object already tells the caller that time ran
// out.
QJsonObject TestE2EReceive::waitContaining(const QString& part, int ms)
{
    QJsonObject found;
    (void)QTest::qWaitFor([&] {
        found = widgetContaining(part);
        return !found.isEmpty();
    }, ms);
    return found;
}

// Order matters. The picture request opens the session, the sandbox then tells the code that
// belongs to it, and the login uses both. An unbound device goes on to the one-time password; a
// bound one is done.
void TestE2EReceive::payerLogsIn(Payer& payer)
{
    payer.get(m_root + u"/bank/getVcode"_s);
    const QString session = payer.session();
    QVERIFY(!session.isEmpty());
    const QString vcode = payer.sandboxTool(u"/sandbox/vcode?session="_s + session).value(u"vcode"_s).toString();
    QVERIFY(!vcode.isEmpty());
    RequestBody login;
    login.add(u"channelType"_s, u"8"_s)
        .add(u"userId"_s, u"lisi"_s)
        .add(u"rsaPin"_s, SignEncrypt::stringByRsaEncodingWith(u"abc12345"_s))
        .add(u"vCode"_s, vcode)
        .add(u"version"_s, u"1.0"_s)
        .add(u"deviceID"_s, payer.deviceId);
    const Node answer = payer.post(u"newLogin2"_s, login.toString());
    QCOMPARE(code(answer), u"000"_s);
    if (answer.stringByKey(u"Data/responseBody/isBind"_s) == u"1"_s)
        return;
    // First login on this device: bind it by the one-time password.
    QCOMPARE(code(payer.post(u"qryOtpMobile"_s, u"channelType=8"_s)), u"000"_s);
    QCOMPARE(code(payer.post(u"sendSmsOTP"_s, u"channelType=8&flag=1&ivrNo="_s)), u"000"_s);
    const QJsonArray messages =
        payer.sandboxTool(u"/sandbox/sms?mobile=13800138002"_s).value(u"messages"_s).toArray();
    QVERIFY(!messages.isEmpty());
    // Takes the first six digits in a row from the last message listed: a text containing "code
    // 482913" gives "482913".
    const QRegularExpressionMatch otp =
        QRegularExpression(u"(\\d{6})"_s).match(messages.last().toObject().value(u"text"_s).toString());
    QVERIFY(otp.hasMatch());
    RequestBody verify;
    verify.add(u"channelType"_s, u"8"_s).add(u"password"_s, otp.captured(1)).add(u"deviceID"_s, payer.deviceId);
    QCOMPARE(code(payer.post(u"verifyOTP"_s, verify.toString())), u"000"_s);
}

void TestE2EReceive::payeeRegistersShakesAndAcceptsOnePayment()
{
    // The payee has no receiving account yet: register one.
    QVERIFY(tap(u"text"_s, u"收款"_s));
    QVERIFY(waitFor(u"text"_s, u"立即添加收款账户"_s));
    QVERIFY(tap(u"text"_s, u"立即添加收款账户"_s));
    QVERIFY(waitFor(u"name"_s, u"nameTextField"_s));
    QVERIFY(cmd(u"type"_s, {{u"name"_s, u"nameTextField"_s}, {u"text"_s, u"张三"_s}}).value(u"ok"_s).toBool());
    QVERIFY(cmd(u"type"_s, {{u"name"_s, u"accountField"_s}, {u"text"_s, u"6222020000000001"_s}})
                .value(u"ok"_s)
                .toBool());
    QVERIFY(tap(u"name"_s, u"m_pSureButton"_s));
    QVERIFY(waitFor(u"text"_s, u"收款账户添加成功！"_s));
    QVERIFY(tap(u"text"_s, u"确定"_s));
    QVERIFY(waitFor(u"name"_s, u"m_pPayeeShakeView"_s));
    // The account typed above ends in 0001, so the masked form on the shake screen shows that this
    // very account was registered.
    QVERIFY(!widgetContaining(u"***0001"_s).isEmpty());

    // The payer logs in meanwhile; pairing needs both shakes close in time.
    Payer payer(m_root + u"/bank"_s, m_root);
    payerLogsIn(payer);

    // Shake: the announcement goes out and the request list opens.
    QVERIFY(cmd(u"shake"_s, {{u"wait"_s, true}}).value(u"ok"_s).toBool());
    QVERIFY(waitFor(u"name"_s, u"m_pSearchingView"_s, 20000));

    RequestBody query;
    query.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, payer.deviceId)
        .add(u"longitude"_s, kLongitude)
        .add(u"latitude"_s, kLatitude)
        .add(u"tranAmt"_s, u"12.50"_s);
    // The bank should find the payee by the announcement his shake has just sent from the same
    // place. Exactly one entry is expected, since only one client is running.
    const Node found = payer.post(u"qryRcvAccountListForPayment"_s, query.toString());
    QCOMPARE(code(found), u"000"_s);
    const QList<Node> payees = found.getArrayByString(u"Data/responseBody/receiveAccountList"_s);
    QCOMPARE(payees.size(), 1);
    const Node payee = payees.first();
    QCOMPARE(payee.stringByKey(u"accountName"_s), u"张三"_s);

    RequestBody transfer;
    // The sequence id, name and account number are taken from the entry found, not from constants,
    // so the order refers to the announcement the bank returned.
    transfer.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, payer.deviceId)
        .add(u"reqSeqID"_s, payee.stringByKey(u"reqSeqID"_s))
        .add(u"duplicateOrderConfirm"_s, u"false"_s)
        .add(u"fromAccountNumber"_s, u"6222020000000003"_s)
        .add(u"tranAmt"_s, u"12.50"_s)
        .add(u"accountName"_s, payee.stringByKey(u"accountName"_s))
        .add(u"accountNo"_s, payee.stringByKey(u"accountNo"_s));
    const Node order = payer.post(u"allBankTransfer"_s, transfer.toString());
    QCOMPARE(code(order), u"000"_s);
    const QString orderId = order.stringByKey(u"Data/responseBody/orderId"_s);

    // The payee sees the request with its two buttons, and accepts.
    const QJsonObject request = waitContaining(u"请求向您付款"_s, 20000);
    QVERIFY2(!request.isEmpty(), "no waiting request listed");
    QVERIFY(request.value(u"text"_s).toString().endsWith(u"12.50元"_s));
    QVERIFY(waitFor(u"text"_s, u"拒绝"_s, 1000));
    QVERIFY(tap(u"text"_s, u"接受"_s));

    // The payer sees the acceptance and books the transfer with his PIN.
    QVERIFY(QTest::qWaitFor(
        [&payer] {
            // Polled until the payee's tap on accept has reached the bank. The PIN confirmation
            // below comes only after that.
            const Node status = payer.post(u"qryReceiveConfrimResult"_s, u"channelType=8&deviceID="_s + payer.deviceId);
            return status.stringByKey(u"Data/responseBody/authorizationStatus"_s) == u"2"_s;
        },
        20000));
    RequestBody confirm;
    confirm.add(u"channelType"_s, u"8"_s)
        .add(u"deviceID"_s, payer.deviceId)
        .add(u"password"_s, SignEncrypt::stringByRsaEncodingWith(u"123456"_s));
    QCOMPARE(code(payer.post(u"allBankTransferConfirm"_s, confirm.toString())), u"000"_s);

    // The row turns to the booked state, in green.
    const QJsonObject booked = waitContaining(u"提交成功"_s, 20000);
    QVERIFY2(!booked.isEmpty(), "the booked request was not listed");
    QVERIFY(booked.value(u"text"_s).toString().contains(u"向您付款12.50元"_s));
    const QString shot = m_dir.filePath(u"booked.png"_s);
    // The client process writes the picture, into the directory both share, and the test loads it
    // once the answer has come.
    QVERIFY(cmd(u"screenshot"_s, {{u"path"_s, shot}}).value(u"ok"_s).toBool());
    const QImage image(shot);
    // Widget coordinates are doubled to get picture pixels: x 10 and w 100 cover the columns 20 to
    // 219.
    const QRect label(booked.value(u"x"_s).toInt() * 2, booked.value(u"y"_s).toInt() * 2,
                      booked.value(u"w"_s).toInt() * 2, booked.value(u"h"_s).toInt() * 2);
    int green = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds the three channel distances from the expected green. A pixel of (66, 152, 80)
            // is 30 away and counts; (70, 156, 84) is 42 away and does not. The tolerance lets
            // slightly blended edges of the letters count.
            green += qAbs(c.red() - 56) + qAbs(c.green() - 142) + qAbs(c.blue() - 70) < 40;
        }
    QVERIFY2(green > 20, qPrintable(u"%1 green pixels"_s.arg(green)));

    // One receipt record for the order, in its last state.
    const QJsonArray records = cmd(u"receiptRecords"_s).value(u"records"_s).toArray();
    QCOMPARE(records.size(), 1);
    const QJsonObject record = records.first().toObject();
    // The order id is compared only if the transfer's answer carried one.
    if (!orderId.isEmpty())
        QCOMPARE(record.value(u"orderId"_s).toString(), orderId);
    QCOMPARE(record.value(u"paymentState"_s).toString(), u"5"_s);
    QCOMPARE(record.value(u"tranAmt"_s).toString(), u"12.50"_s);
}

// Supplies main() with the application object that the sockets, processes and timers need. The moc
// include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestE2EReceive)
#include "tst_e2ereceive.moc"
