// The tree, body and request commands of tumopay-cli are thin wrappers
// over the library: what they print is what the library gives.
#include "fixtures/fixtureserver.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = FixtureServer::Reply;

// Every test starts the built executable as a child process and compares its exit code and output
// with fixed expectations. The request tests hand it a configuration file that points back at
// m_server, so the server has to answer while run() blocks this thread without an event loop.
class TestNetCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tree_data();
    void tree();
    void body_data();
    void body();
    void request_data();
    void request();
    void requestUsage();

private:
    struct Result
    {
        // Stays -1 when the process could not be started or did not end normally. No test expects
        // that value, so such a run fails its comparison.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Result run(const QStringList& args, const QByteArray& input = {});
    QString writeConfig(const QString& base);

    FixtureServer m_server;
    QTemporaryDir m_dir;
};

TestNetCli::Result TestNetCli::run(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli"), args);
    // The default Result carries exit code -1, which tells this case apart from an error the
    // command reports itself.
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Closing the channel gives the command end of file; one that reads its input from "-" would
    // otherwise wait for more.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

void TestNetCli::initTestCase()
{
    // A missing executable is reported once here, since a failure in this function keeps the tests
    // from running.
    QVERIFY(QFile::exists(QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli")));
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_server.route("/xml", Reply::xml("<Data><errCode>000</errCode><v>中</v></Data>"));
    m_server.route("/json", Reply::json(R"({"n":1.5,"ok":true,"none":null})"));
    m_server.route("/raw", Reply::xml("提交成功"));
    m_server.route("/bad", Reply::xml("<Data>"));
    // Wraps the received body in an element, so that the printed answer shows what was sent.
    m_server.route("/echo", [](const FixtureServer::Request& r) { return Reply::xml("<e>" + r.body + "</e>"); });
}

// The server's address is known only at run time, so the configuration is written anew for each
// request row.
QString TestNetCli::writeConfig(const QString& base)
{
    // The urlString is a path below serverAddress: "xml" is fetched from /xml. The json entry
    // overrides the general dataType 0 with 1 and is read as JSON.
    QJsonObject server{{u"xml"_s, QJsonObject{{u"urlString"_s, u"xml"_s}}},
                       {u"json"_s, QJsonObject{{u"urlString"_s, u"json"_s}, {u"dataType"_s, 1}}},
                       {u"bad"_s, QJsonObject{{u"urlString"_s, u"bad"_s}}},
                       {u"echo"_s, QJsonObject{{u"urlString"_s, u"echo"_s}}}};
    // A custom interface holds a whole address for each environment. The key "t" has to match
    // ZQ_ENVIRONMENT below.
    QJsonObject custom{{u"raw"_s, QJsonObject{{u"t"_s, QString(base + u"/raw"_s)}, {u"noParser"_s, true}}}};
    QJsonObject urls{{u"ZQ_ENVIRONMENT"_s, u"t"_s}, {u"serverAddress"_s, QJsonObject{{u"t"_s, base}}},
                     {u"serverInterface"_s, server}, {u"customInterface"_s, custom}, {u"requestTimeout"_s, 10},
                     {u"dataType"_s, 0}};
    const QString path = m_dir.filePath(u"deployment.json"_s);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(QJsonObject{{u"Urls"_s, urls}}).toJson());
    return path;
}

void TestNetCli::tree_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    // A repeated name gets a number instead of replacing the earlier value: the second z becomes
    // z1. Order is that of the document, and an empty element gives an empty string.
    QTest::newRow("xml keeps map order") << QStringList{u"tree"_s, u"-"_s} << "<D><z>1</z><a/><z>2</z></D>"_ba << 0
                                         << "{\"D\":{\"z\":\"1\",\"a\":\"\",\"z1\":\"2\"}}\n"_ba;
    QTest::newRow("json kinds") << QStringList{u"tree"_s, u"--json"_s, u"-"_s} << R"({"l":[1,false,null]})"_ba << 0
                                << "{\"l\":[1,false,null]}\n"_ba;
    QTest::newRow("parse failure") << QStringList{u"tree"_s, u"-"_s} << "<D>"_ba << 1 << QByteArray();
    QTest::newRow("missing file") << QStringList{u"tree"_s, u"/nonexistent/answer.xml"_s} << QByteArray() << 1 << QByteArray();
}

void TestNetCli::tree()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    const Result r = run(args, input);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // Standard error must be empty on success and must hold something on failure.
    QCOMPARE(r.err.isEmpty(), exitCode == 0);
}

void TestNetCli::body_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    // The first "=" splits name from value; the later "&", "=", "+" and "%" are escaped, so
    // a&b=c+d% becomes a%26b%3Dc%2Bd%25. Chinese text is printed unescaped.
    QTest::newRow("encoded") << QStringList{u"body"_s, u"channelType=8"_s, u"memo=a&b=c+d%"_s, u"name=张三"_s} << 0
                             << "channelType=8&memo=a%26b%3Dc%2Bd%25&name=张三\n"_ba;
    QTest::newRow("empty value") << QStringList{u"body"_s, u"ivrNo="_s} << 0 << "ivrNo=\n"_ba;
    // Exit code 2 marks wrong usage, 1 a command that ran and failed.
    QTest::newRow("not a pair") << QStringList{u"body"_s, u"novalue"_s} << 2 << QByteArray();
}

void TestNetCli::body()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    const Result r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
}

void TestNetCli::request_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("xml") << QStringList{u"--name"_s, u"xml"_s, u"--id"_s, u"11"_s} << 0
                         << R"({"connectID":11,"netState":0,"data":{"Data":{"errCode":"000","v":"中"}}})"_ba;
    // Without --id the connectID is 0. The keys of a JSON answer come out sorted, so none precedes
    // ok although it was sent last.
    QTest::newRow("json") << QStringList{u"--name"_s, u"json"_s} << 0
                          << R"({"connectID":0,"netState":0,"data":{"n":1.5,"none":null,"ok":true}})"_ba;
    // An unparsed answer is printed as base64 and still exits with 1, because netState is not 0.
    QTest::newRow("raw bytes") << QStringList{u"--name"_s, u"raw"_s, u"--custom"_s} << 1
                               << R"({"connectID":0,"netState":7,"data":{"base64":")" + "提交成功"_ba.toBase64() + R"("}})";
    QTest::newRow("parse failure") << QStringList{u"--name"_s, u"bad"_s} << 1
                                   << R"({"connectID":0,"netState":4,"data":{"base64":")" + "<Data>"_ba.toBase64() + R"("}})";
    QTest::newRow("body sent as given") << QStringList{u"--name"_s, u"echo"_s, u"--body"_s, u"a=1"_s} << 0
                                        << R"({"connectID":0,"netState":0,"data":{"e":"a=1"}})"_ba;
    // The body asks for a signature, but writeConfig() sets no key for one.
    QTest::newRow("missing key sends nothing") << QStringList{u"--name"_s, u"echo"_s, u"--body"_s, u"&signData="_s} << 1
                                               << R"({"connectID":0,"netState":1,"data":null})"_ba;
}

void TestNetCli::request()
{
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, line);
    const QString config = writeConfig(m_server.baseUrl());
    const Result r = run(QStringList{u"request"_s, u"--config"_s, config} + extra);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, line + '\n');
}

void TestNetCli::requestUsage()
{
    // Leaving out --config is a usage error; naming a file that cannot be read is a failure at run
    // time.
    QCOMPARE(run({u"request"_s, u"--name"_s, u"xml"_s}).exitCode, 2);
    const Result missing = run({u"request"_s, u"--config"_s, u"/nonexistent.json"_s, u"--name"_s, u"xml"_s});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!missing.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetCli)
#include "tst_net_cli.moc"
