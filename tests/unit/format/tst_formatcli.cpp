// tumopay-cli fmt prints the helper's result alone on one line.

#include "core/format/formathelpers.h"
#include "core/tracking/dcencode.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The build folder is compiled in, so the program must have been built in the same tree as this
// test.
const QString kCli = QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli");

// What one run of the program left behind. The exit code starts at -1, so a program that never
// started matches neither the 0 nor the 2 the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run cli(const QStringList& args)
{
    QProcess p;
    p.start(kCli, args);
    if (!p.waitForStarted())
        return {};
    // Ends the child's standard input, so that a read there meets end of file instead of waiting
    // out the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestFormatCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsTheHelperResult_data();
    void printsTheHelperResult();
    void refusesBadArguments_data();
    void refusesBadArguments();
};

void TestFormatCli::initTestCase()
{
    // A failure here makes Qt Test skip the other slots, giving one clear message in place of a
    // failure per row.
    QVERIFY(QFile::exists(kCli));
}

void TestFormatCli::printsTheHelperResult_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    // The expected text comes from the helper linked into this test, so the row checks that
    // program and library agree.
    QTest::newRow("amount") << QStringList{u"fmt"_s, u"amount"_s, u"1.5E2"_s} << amountStringFromOldAmountString(u"1.5E2"_s);
    QTest::newRow("amount cut") << QStringList{u"fmt"_s, u"amount"_s, u"12.345"_s} << u"12.34"_s;
    // An empty value is still a value: the program exits with 0 and prints a bare newline, while
    // the "no value" row below is refused.
    QTest::newRow("amount empty") << QStringList{u"fmt"_s, u"amount"_s, QString()} << QString();
    QTest::newRow("amount letter") << QStringList{u"fmt"_s, u"amount"_s, u"12a"_s} << QString();
    QTest::newRow("card") << QStringList{u"fmt"_s, u"card"_s, u"1111 2222 3333 4444"_s} << u"1111****4444"_s;
    QTest::newRow("email valid") << QStringList{u"fmt"_s, u"email"_s, u"li@bank.cn"_s} << u"true"_s;
    QTest::newRow("email invalid") << QStringList{u"fmt"_s, u"email"_s, u"li@bank"_s} << u"false"_s;
    QTest::newRow("mobile valid") << QStringList{u"fmt"_s, u"mobile"_s, u"13800138000"_s} << u"true"_s;
    QTest::newRow("mobile invalid") << QStringList{u"fmt"_s, u"mobile"_s, u"138-0013"_s} << u"false"_s;
    QTest::newRow("mobile empty") << QStringList{u"fmt"_s, u"mobile"_s, QString()} << u"false"_s;
    QTest::newRow("dcencode") << QStringList{u"fmt"_s, u"dcencode"_s, u"付款"_s} << u"%E4%BB%98%E6%AC%BE"_s;
    QTest::newRow("dcencode2") << QStringList{u"fmt"_s, u"dcencode2"_s, u"付款"_s} << dcEncode_2_UTF8(u"付款"_s);
}

void TestFormatCli::printsTheHelperResult()
{
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, 0);
    // Compares the whole output, so an extra label or a second newline fails.
    QCOMPARE(QString::fromUtf8(r.out), line + u'\n');
}

void TestFormatCli::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no value") << QStringList{u"fmt"_s, u"amount"_s};
    QTest::newRow("nothing") << QStringList{u"fmt"_s};
    QTest::newRow("two values") << QStringList{u"fmt"_s, u"card"_s, u"1"_s, u"2"_s};
    QTest::newRow("unknown kind") << QStringList{u"fmt"_s, u"date"_s, u"2013-05-01"_s};
}

void TestFormatCli::refusesBadArguments()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    // Wrong usage has its own exit code and writes to the error stream alone, so a caller reading
    // standard output gets nothing to mistake for a result.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestFormatCli)
#include "tst_formatcli.moc"
