/*
 * Tests the text side of the network code without sending a request: building and splitting
 * bodies, signing a prefix, turning interface names into addresses and settings, reading
 * deployment numbers, and masking secrets before they are logged. A method ending in _data fills a
 * table of rows, and its namesake runs once for each row. The deployment configuration, the
 * profile directory and the data manager are shared by the whole process, so signedPrefix() and
 * missingKey() set the configuration they need themselves.
 */
#include "core/common/deploymentconfig.h"
#include "core/common/profile.h"
#include "core/net/connection_parser.h"
#include "core/net/interfacetable.h"
#include "core/net/netlogmasker.h"
#include "core/net/requestbody.h"
#include "core/security/signencrypt.h"
#include "core/store/globaldatamanager.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

// Request bodies, the interface table and what the request log hides.
class TestNetBody : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodeValue_data();
    void encodeValue();
    void builder();
    void parseRoundTrip_data();
    void parseRoundTrip();
    void signedPrefix_data();
    void signedPrefix();
    void missingKey_data();
    void missingKey();
    void resolve_data();
    void resolve();
    void environmentSwitch();
    void switches();
    void tableNumbers_data();
    void tableNumbers();
    void answerLimitSetting_data();
    void answerLimitSetting();
    void maskBody_data();
    void maskBody();
    void maskText_data();
    void maskText();
    void maskTree();
};

void TestNetBody::encodeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << u"abc123"_s << u"abc123"_s;
    // The characters that would break a body apart are encoded: % & = and + become %25, %26, %3D
    // and %2B. Blanks, slashes, ? and # go through as they are, as the row with Chinese text
    // shows.
    QTest::newRow("four characters") << u"a%b&c=d+e"_s << u"a%25b%26c%3Dd%2Be"_s;
    // Text that already looks encoded gets its percent sign encoded, so one decoding returns %26
    // and not an ampersand.
    QTest::newRow("already encoded stays distinct") << u"%26"_s << u"%2526"_s;
    QTest::newRow("chinese and blanks unchanged") << u"张 三/?#"_s << u"张 三/?#"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestNetBody::encodeValue()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QCOMPARE(RequestBody::encodeValue(value), encoded);
    QCOMPARE(RequestBody::decodeValue(encoded), value);
}

void TestNetBody::builder()
{
    QCOMPARE(RequestBody().add(u"channelType"_s, u"8"_s).add(u"deviceID"_s, u"D"_s).toString(), u"channelType=8&deviceID=D"_s);
    QCOMPARE(RequestBody(RequestBody::Lead::Ampersand).add(u"channelType"_s, u"8"_s).toString(), u"&channelType=8"_s);
    // A signed prefix keeps its own form; fields follow it.
    const QString prefix = u"&channelType=8&timeStamp=T&signData=S&deviceID=D"_s;
    // The prefix brings its own ampersand and the result must not start with two; with the default
    // lead below, that same ampersand is dropped, which leaves prefix.mid(1).
    QCOMPARE(RequestBody(RequestBody::Lead::Ampersand).append(prefix).add(u"flag"_s, u"2"_s).toString(), prefix + u"&flag=2"_s);
    QCOMPARE(RequestBody().append(prefix).toString(), prefix.mid(1));
    // The pair separator inside a value becomes %26, and a null value still yields its name and
    // equals sign.
    QCOMPARE(RequestBody::fromPairs({{u"a"_s, u"1&2"_s}, {u"b"_s, QString()}}, RequestBody::Lead::None), u"a=1%262&b="_s);
}

void TestNetBody::parseRoundTrip_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("namesAndValues");
    QTest::newRow("leading ampersand") << u"&channelType=8&x=1"_s << QStringList{u"channelType"_s, u"8"_s, u"x"_s, u"1"_s};
    QTest::newRow("encoded value") << u"memo=a%26b%3Dc"_s << QStringList{u"memo"_s, u"a&b=c"_s};
    QTest::newRow("empty value and bare name") << u"ivrNo=&flag"_s << QStringList{u"ivrNo"_s, QString(), u"flag"_s, QString()};
}

void TestNetBody::parseRoundTrip()
{
    QFETCH(QString, body);
    QFETCH(QStringList, namesAndValues);
    QStringList got;
    for (const RequestBody::Pair& p : RequestBody::parse(body))
        got << p.first << p.second;
    QCOMPARE(got, namesAndValues);
}

void TestNetBody::signedPrefix_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pattern");
    // The templates differ in three ways: the leading ampersand, a trailing deviceID, and a stamp
    // of 14 digits down to the second or of 8 digits for the day.
    QTest::addColumn<int>("stampLength");
    using T = SignEncrypt::SignTemplate;
    QTest::newRow("server time, seconds") << int(T::SysTime) << u"^&channelType=8&timeStamp=(\\d+)&signData=([0-9A-F]+)$"_s << 14;
    QTest::newRow("receive shake, seconds") << int(T::ReceiveShake)
                                            << u"^channelType=8&timeStamp=(\\d+)&signData=([0-9A-F]+)&deviceID=.+$"_s << 14;
    QTest::newRow("server day") << int(T::DayStamp) << u"^&channelType=8&timeStamp=(\\d+)&signData=([0-9A-F]+)&deviceID=.+$"_s << 8;
}

void TestNetBody::signedPrefix()
{
    QFETCH(int, kind);
    QFETCH(QString, pattern);
    QFETCH(int, stampLength);
    QTemporaryDir profile;
    Profile::setCurrentDirectory(profile.path());
    DeploymentConfig config = DeploymentConfig::shippedDefault();
    config.signKey = u"abcdefghijklmnopqrstuvwxyz"_s;
    DeploymentConfig::setCurrent(config);
    GlobalDataManager::sharedDataManager().reset();
    // The stamp is taken from this server time, text in milliseconds since the epoch, not from the
    // local clock. It goes in after reset(), which would otherwise be free to discard it.
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_SystemTime, u"1700000000123"_s);

    const QString prefix = RequestBody::signedPrefix(SignEncrypt::SignTemplate(kind));
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(prefix);
    QVERIFY2(m.hasMatch(), qPrintable(prefix));
    const QString stamp = m.captured(1);
    QCOMPARE(stamp.size(), stampLength);
    // Milliseconds are cut: the trailing 123 does not appear in the stamp. The expected text is
    // formatted in local time, so the prefix has to use local time too.
    QCOMPARE(stamp, QDateTime::fromMSecsSinceEpoch(1700000000123).toString(stampLength == 8 ? u"yyyyMMdd"_s : u"yyyyMMddHHmmss"_s));
    // The signature is made over the very stamp that is sent.
    QCOMPARE(m.captured(2), SignEncrypt::stringBy3DesEncoding(u"8#"_s + stamp));
    QVERIFY(Connection_Parser::missingKeyFor(prefix).isEmpty());
    DeploymentConfig::setCurrent(DeploymentConfig::shippedDefault());
}

// An empty field gives away which key could not be used: signData points to signKey, rsaPin and
// password to rsaModulus. Other fields may be empty without meaning that, such as ivrNo in the
// last row.
void TestNetBody::missingKey_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("missing");
    QTest::newRow("empty signature") << u"&channelType=8&timeStamp=20240101&signData=&deviceID=D"_s << u"signKey"_s;
    QTest::newRow("empty pin block") << u"channelType=8&userId=u&rsaPin=&vCode=1"_s << u"rsaModulus"_s;
    QTest::newRow("empty payment password") << u"channelType=8&deviceID=D&password="_s << u"rsaModulus"_s;
    QTest::newRow("logged-in body") << u"channelType=8&deviceID=D"_s << QString();
    QTest::newRow("other empty field") << u"channelType=8&flag=1&ivrNo="_s << QString();
}

void TestNetBody::missingKey()
{
    QFETCH(QString, body);
    QFETCH(QString, missing);
    DeploymentConfig::setCurrent(DeploymentConfig::shippedDefault());   // ships no keys
    QVERIFY(!SignEncrypt::hasKey());
    QCOMPARE(Connection_Parser::missingKeyFor(body), missing);
}

// Small table with an entry for each kind of setting resolve() has to tell apart. Server
// interfaces carry a path that is joined to the address of the current environment, while custom
// ones list a full address for each environment. The table's default dataType is 1, which makes
// visible that a custom interface without a type gets 0 instead. It is built anew on each call, so
// a test may change its copy.
static QJsonObject table()
{
    return QJsonDocument::fromJson(R"({
        "ZQ_ENVIRONMENT": "test",
        "serverAddress": {"test": "http://t.example/app", "prod": "https://p.example"},
        "serverInterface": {
            "plain": {"urlString": "plain.do"},
            "typed": {"urlString": "typed.do", "dataType": 1, "cache": "YES", "noParser": true},
            "texty": {"urlString": "texty.do", "dataType": "1", "noParser": "YES"}
        },
        "customInterface": {
            "custom": {"test": "http://c.example/t", "prod": "http://c.example/p"},
            "customJson": {"test": "http://c.example/j", "dataType": 1, "cache": "errCode=000"}
        },
        "requestTimeout": 30, "dataType": 1, "Debug": true, "networkActivityIndicatorVisible": false
    })").object();
}

void TestNetBody::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("noParser");
    QTest::addColumn<QString>("cache");
    // The -1 tells the caller that the interface has no type of its own; the table default of 1 is
    // not filled in here.
    QTest::newRow("server follows default type") << u"plain"_s << false << u"http://t.example/app/plain.do"_s << -1 << false << QString();
    QTest::newRow("server own settings") << u"typed"_s << false << u"http://t.example/app/typed.do"_s << 1 << true << u"YES"_s;
    QTest::newRow("settings written as text") << u"texty"_s << false << u"http://t.example/app/texty.do"_s << 1 << true << QString();
    QTest::newRow("custom without type is XML") << u"custom"_s << true << u"http://c.example/t"_s << 0 << false << QString();
    QTest::newRow("custom with type") << u"customJson"_s << true << u"http://c.example/j"_s << 1 << false << u"errCode=000"_s;
    // Unknown names do not fail. A server one still resolves, to the bare address, and a custom
    // one to an empty address; a caller that needs to know has to ask for known.
    QTest::newRow("unknown server interface") << u"nothing"_s << false << u"http://t.example/app/"_s << -1 << false << QString();
    QTest::newRow("unknown custom interface") << u"nothing"_s << true << QString() << 0 << false << QString();
}

void TestNetBody::resolve()
{
    QFETCH(QString, name);
    QFETCH(bool, custom);
    QFETCH(QString, url);
    QFETCH(int, dataType);
    QFETCH(bool, noParser);
    QFETCH(QString, cache);
    const InterfaceTable t(table());
    const InterfaceTable::Resolved r = t.resolve(name, custom);
    QCOMPARE(r.urlString, url);
    QCOMPARE(t.getUrlStringWithUrlType(name, custom), url);
    QCOMPARE(r.dataType, dataType);
    QCOMPARE(r.noParser, noParser);
    QCOMPARE(r.cache, cache);
}

void TestNetBody::environmentSwitch()
{
    QJsonObject o = table();
    o.insert(u"ZQ_ENVIRONMENT"_s, u"prod"_s);
    const InterfaceTable prod(o);
    const InterfaceTable test(table());
    QCOMPARE(prod.getUrlStringWithUrlType(u"plain"_s, false), u"https://p.example/plain.do"_s);
    QCOMPARE(prod.getUrlStringWithUrlType(u"custom"_s, true), u"http://c.example/p"_s);
    // Nothing else follows the environment.
    QCOMPARE(prod.resolve(u"typed"_s, false).cache, test.resolve(u"typed"_s, false).cache);
    QCOMPARE(prod.requestTimeout(), test.requestTimeout());
}

void TestNetBody::switches()
{
    const InterfaceTable t(table());
    QCOMPARE(t.requestTimeout(), 30);
    QCOMPARE(t.defaultDataType(), 1);
    QVERIFY(t.debug());
    QVERIFY(!t.networkActivityIndicatorVisible());
    // Braces are needed: with round brackets the line would declare a function instead of an empty
    // table.
    const InterfaceTable empty{QJsonObject()};
    QCOMPARE(empty.requestTimeout(), 0);   // every request then times out at once
    QCOMPARE(empty.defaultDataType(), 0);
    QVERIFY(!empty.debug());
    // The shipped table names every interface the client uses.
    const InterfaceTable shipped(DeploymentConfig::shippedDefault().urls);
    // The known flag is checked rather than the address, because an unknown server interface
    // resolves to an address too.
    for (const QString& n : {u"qryEbankSysTime"_s, u"logout"_s, u"qryReceiveAccount"_s, u"newLogin2"_s,
                             u"queryUserInfo"_s, u"qryOtpMobile"_s, u"sendSmsOTP"_s, u"verifyOTP"_s,
                             u"qryPayerAccountList"_s, u"qryAccBalance"_s, u"qryRcvAccountListForPayment"_s,
                             u"getDuplicatedOrderAjax"_s, u"allBankTransfer"_s, u"qryReceiveConfrimResult"_s,
                             u"allBankTransferConfirm"_s, u"qryBankList"_s, u"addOrModifyOrDeleteReceiveAccount"_s,
                             u"sendReceiveRequest"_s, u"qryReceiveStateResult"_s, u"enterReceiveStateResult"_s,
                             u"qryPaymentHistory"_s, u"getVcode"_s})
        QVERIFY2(shipped.resolve(n, false).known, qPrintable(n));
    for (const QString& n : {u"app_config"_s, u"TumoFaq"_s, u"contactUs"_s})
        QVERIFY2(shipped.resolve(n, true).known, qPrintable(n));
    QVERIFY(shipped.requestTimeout() > 0);
    const InterfaceTable collect(DeploymentConfig::shippedDefault().collectUrls);
    QVERIFY(collect.resolve(u"clientBasicInfo"_s, false).known);
    QVERIFY(collect.resolve(u"clientActionInfo"_s, false).known);
    // missingKey() relies on this: a deployment has to bring its own keys.
    QVERIFY(DeploymentConfig::shippedDefault().signKey.isEmpty());
    QVERIFY(DeploymentConfig::shippedDefault().rsaModulus.isEmpty());
}

// Numbers are read leniently: fractions are cut, so 2.9 gives 2, values outside int stop at its
// ends, and text is read as far as its digits go, so 45s with a blank in front gives 45. Nothing
// here is reported as an error; what holds no number reads as 0.
void TestNetBody::tableNumbers_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("read");
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    QTest::newRow("number") << QJsonValue(30) << 30;
    QTest::newRow("fraction drops") << QJsonValue(2.9) << 2;
    QTest::newRow("beyond int saturates") << QJsonValue(1e20) << maxInt;
    QTest::newRow("below int saturates") << QJsonValue(-1e20) << minInt;
    // One more than the largest int, 2147483647: the first value that has to saturate.
    QTest::newRow("exactly past int") << QJsonValue(2147483648.0) << maxInt;
    QTest::newRow("text") << QJsonValue(u" 45s"_s) << 45;
    QTest::newRow("text beyond int saturates") << QJsonValue(u"99999999999999999999"_s) << maxInt;
    QTest::newRow("negative text beyond int") << QJsonValue(u"-99999999999999999999"_s) << minInt;
    QTest::newRow("no digits") << QJsonValue(u"abc"_s) << 0;
    // These are decimal digits to Unicode too, so a test such as QChar::isDigit() would let them
    // through; they must read as nothing.
    QTest::newRow("other digits are no number") << QJsonValue(u"٣٠"_s) << 0;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
}

void TestNetBody::tableNumbers()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, read);
    QJsonObject o;
    if (!value.isUndefined())
        o.insert(u"requestTimeout"_s, value);
    QCOMPARE(InterfaceTable(o).requestTimeout(), read);
    o.insert(u"serverInterface"_s, QJsonObject{{u"i"_s, QJsonObject{{u"urlString"_s, u"i"_s}, {u"dataType"_s, value}}}});
    // With the value absent, a server interface reports -1 for dataType and not 0, so that row is
    // left out here.
    if (!value.isUndefined())
        QCOMPARE(InterfaceTable(o).resolve(u"i"_s, false).dataType, read);
}

// Unlike the table numbers, this limit is strict: zero, negative, fractional, huge or quoted
// values make load() fail instead of being cut or saturated. The largest accepted row, 2 to the
// power 32, needs qint64, as it no longer fits an int.
void TestNetBody::answerLimitSetting_data()
{
    QTest::addColumn<QByteArray>("entry");   // the JSON value of "maxAnswerBytes", or nothing
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("absent: 16 MB") << QByteArray() << true << qint64(16 * 1024 * 1024);
    QTest::newRow("set") << "65536"_ba << true << qint64(65536);
    QTest::newRow("largest") << "4294967296"_ba << true << qint64(4294967296);
    QTest::newRow("huge") << "1e20"_ba << false << qint64(0);
    QTest::newRow("zero") << "0"_ba << false << qint64(0);
    QTest::newRow("negative") << "-5"_ba << false << qint64(0);
    QTest::newRow("fraction") << "1.5"_ba << false << qint64(0);
    QTest::newRow("text") << "\"16M\""_ba << false << qint64(0);
}

void TestNetBody::answerLimitSetting()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, ok);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    QFile f(dir.filePath(u"deployment.json"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The entry goes in as raw JSON, so the text row brings its own quotation marks; an empty
    // entry writes an object without the setting.
    f.write(entry.isEmpty() ? "{}"_ba : QByteArray("{\"maxAnswerBytes\": " + entry + "}"));
    f.close();
    DeploymentConfig c;
    QString error;
    QCOMPARE(c.load(f.fileName(), &error), ok);
    if (ok)
        QCOMPARE(c.maxAnswerBytes, limit);
    else
        QVERIFY2(error.contains(u"maxAnswerBytes"_s), qPrintable(error));
}

// A field is secret when its name contains password or pin in any letter case. The name stays and
// the value becomes six asterisks, which hide its length as well; vCode does not match and stays
// readable.
void TestNetBody::maskBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("masked");
    QTest::newRow("login") << u"channelType=8&userId=u&rsaPin=ABCDEF&vCode=1234"_s << u"channelType=8&userId=u&rsaPin=******&vCode=1234"_s;
    QTest::newRow("password") << u"&password=1234&deviceID=D"_s << u"&password=******&deviceID=D"_s;
    QTest::newRow("any case, part of a name") << u"newPassWord=x&PINcode=y&a=b"_s << u"newPassWord=******&PINcode=******&a=b"_s;
    // An empty value has nothing to hide, and showing it lets the log tell a missing value from a
    // masked one.
    QTest::newRow("empty value shown") << u"rsaPin=&a=1"_s << u"rsaPin=&a=1"_s;
    QTest::newRow("nothing secret") << u"channelType=8"_s << u"channelType=8"_s;
    // %77 is w and %50 is P: the name has to be decoded for the comparison, yet is written out as
    // it came.
    QTest::newRow("percent-encoded name") << u"a=1&pass%77ord=x&rsa%50in=y"_s << u"a=1&pass%77ord=******&rsa%50in=******"_s;
    QTest::newRow("first field") << u"password=x"_s << u"password=******"_s;
}

void TestNetBody::maskBody()
{
    QFETCH(QString, body);
    QFETCH(QString, masked);
    QCOMPARE(NetLogMasker::maskBody(body), masked);
}

void TestNetBody::maskText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("xml element") << u"<Data><rsaPin>AB12</rsaPin><x>1</x></Data>"_s << u"<Data><rsaPin>******</rsaPin><x>1</x></Data>"_s;
    QTest::newRow("xml attribute kept") << u"<password a=\"1\">s</password>"_s << u"<password a=\"1\">******</password>"_s;
    // The number 1234 becomes a quoted string, since bare asterisks would not be valid JSON.
    QTest::newRow("json member") << u"{\"password\": \"s3\", \"pin\":1234, \"n\":\"v\"}"_s
                                 << u"{\"password\": \"******\", \"pin\":\"******\", \"n\":\"v\"}"_s;
    QTest::newRow("no secrets") << u"<Data><errCode>000</errCode></Data>"_s << u"<Data><errCode>000</errCode></Data>"_s;
    QTest::newRow("CDATA") << u"<a><password><![CDATA[s]]></password></a>"_s << u"<a><password>******</password></a>"_s;
    QTest::newRow("comment inside") << u"<password><!--c-->s</password>"_s << u"<password>******</password>"_s;
    // The end tag inside CDATA is plain text. Stopping there would leave the s behind it readable.
    QTest::newRow("CDATA holding an end tag") << u"<rsaPin><![CDATA[</rsaPin>s]]></rsaPin><x>1</x>"_s
                                              << u"<rsaPin>******</rsaPin><x>1</x>"_s;
    // With no end tag, everything up to the end of the text is masked.
    QTest::newRow("cut answer") << u"<Data><password>s3cr"_s << u"<Data><password>******"_s;
    // The name pinList contains pin, but an element with children is not masked as a whole; each
    // inner name is judged, so n keeps its 2.
    QTest::newRow("element with children: their names decide")
        << u"<pinList><pin>1</pin><n>2</n></pinList>"_s << u"<pinList><pin>******</pin><n>2</n></pinList>"_s;
    QTest::newRow("empty and self-closing") << u"<password></password><pin/>"_s << u"<password></password><pin/>"_s;
    // A tag inside a comment opens nothing, so the following text is not mistaken for its content.
    QTest::newRow("comment holding a tag") << u"<!-- <password> --><a>s</a>"_s << u"<!-- <password> --><a>s</a>"_s;
    QTest::newRow("form answer") << u"errCode=000&password=s&x=1"_s << u"errCode=000&password=******&x=1"_s;
    QTest::newRow("form inside text") << u"<url>https://h/p?a=1&rsaPin=s</url>"_s << u"<url>https://h/p?a=1&rsaPin=******</url>"_s;
    QTest::newRow("percent-encoded form name") << u"pass%77ord=s"_s << u"pass%77ord=******"_s;
    QTest::newRow("json names with escapes") << uR"({"pass\u0077ord":"s","rsa\u0050in":7,"n\u0061me":"v"})"_s
                                             << uR"({"pass\u0077ord":"******","rsa\u0050in":"******","n\u0061me":"v"})"_s;
    QTest::newRow("form pair in a json text") << uR"({"echo":"password=s&a=1"})"_s
                                              << uR"({"echo":"password=******&a=1"})"_s;
    QTest::newRow("form pair as an element's text") << u"<q>rsaPin=s&a=1</q>"_s << u"<q>rsaPin=******&a=1</q>"_s;
}

void TestNetBody::maskText()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(NetLogMasker::maskText(text), masked);
}

void TestNetBody::maskTree()
{
    Node inner = Node::map();
    inner.insert(u"userPassword"_s, Node::text(u"secret"_s));
    inner.insert(u"name"_s, Node::text(u"n"_s));
    Node root = Node::map();
    root.insert(u"Data"_s, inner);
    root.insert(u"rsaPin"_s, Node::text(u"ABC"_s));
    const Node masked = NetLogMasker::maskTree(root);
    // The secret inside Data is reached as well as the one at the top. Members keep their order of
    // insertion, userPassword before name.
    QCOMPARE(masked.toJsonText(), R"({"Data":{"userPassword":"******","name":"n"},"rsaPin":"******"})"_ba);
    QCOMPARE(root.stringByKey(u"Data/userPassword"_s), u"secret"_s);   // the answer itself is untouched
}

QTEST_GUILESS_MAIN(TestNetBody)
#include "tst_net_body.moc"
