// The administration commands of tumopay-sandbox, run as a person runs them:
// several at once over one state folder must each do their whole work.

#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/sandboxbank.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "sandbox/lib/sqlconnection.h"
#include "sandboxphone.h"
#include "sandboxprocess.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <vector>

// The bank or command under test runs in a process of its own here; the test sees exit codes,
// output, the HTTP answers and the database file.
class TestSandboxAdmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parallelAddsAllSucceed_data();
    void parallelAddsAllSucceed();
    void earlierTransfersSeededOnce();
    void sessionsExpireEndsTheRunningBanksSessions_data();
    void sessionsExpireEndsTheRunningBanksSessions();
};

namespace {
// Has to be called before the first program runs on the folder, so that the low hashing count
// holds from the start.
void writeSettings(const QString& dir)
{
    QFile settings(QDir(dir).filePath(QStringLiteral("settings.json")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(R"({"passwordHashIterations": 1000, "logRequests": false})");
}

qint64 earlierTransfers(const QString& dir)
{
    // Opens the database without a SandboxBank, which adds no history rows: after the DELETE below
    // this count is 0. A failure gives -1, so it cannot pass for an empty table.
    SandboxDatabase db;
    QString error;
    if (!db.open(SandboxBank::databasePath(dir), &error))
        return -1;
    auto c = db.acquire();
    SqlStatement q = c->prepare("SELECT COUNT(*) FROM payment_history");
    return q.next() ? q.int64(0) : -1;
}
} // namespace

void TestSandboxAdmin::earlierTransfersSeededOnce()
{
    QTemporaryDir dir;
    writeSettings(dir.path());
    // Several commands at once over a fresh folder seed it once.
    std::vector<std::future<SandboxProcess::Result>> runs;
    // Without std::launch::async the calls could be deferred and run one after another in get().
    // The futures wait for their threads when destroyed, and they go before dir, so the reference
    // stays valid even if a check returns early.
    for (int i = 0; i < 6; ++i)
        runs.push_back(std::async(std::launch::async, [&dir] {
            return SandboxProcess::run(dir.path(), {QStringLiteral("customers"), QStringLiteral("list")});
        }));
    for (auto& r : runs) {
        const SandboxProcess::Result res = r.get();
        QVERIFY2(res.exitCode == 0, res.err.constData());
    }
    QCOMPARE(earlierTransfers(dir.path()), 28);
    // A database that has none yet (made before it kept them) gets them at
    // its next opening, once.
    {
        // The inner block closes this database before the commands open the file again.
        SandboxDatabase db;
        QString error;
        QVERIFY2(db.open(SandboxBank::databasePath(dir.path()), &error), qPrintable(error));
        auto c = db.acquire();
        QVERIFY(c->exec("DELETE FROM payment_history"));
    }
    QCOMPARE(earlierTransfers(dir.path()), 0);
    QCOMPARE(SandboxProcess::run(dir.path(), {QStringLiteral("customers"), QStringLiteral("list")}).exitCode, 0);
    // The second run must add nothing: 28 rows are expected afterwards, not 56.
    QCOMPARE(SandboxProcess::run(dir.path(), {QStringLiteral("customers"), QStringLiteral("list")}).exitCode, 0);
    QCOMPARE(earlierTransfers(dir.path()), 28);
}

void TestSandboxAdmin::sessionsExpireEndsTheRunningBanksSessions_data()
{
    // The column ends tells whether the payer's session must be gone afterwards; says is looked
    // for in the command's output. lisi never logs in here, hence 0 sessions and a payer who stays
    // logged in.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("says");
    QTest::newRow("--user") << QStringList{QStringLiteral("--user"), QStringLiteral("zhangsan")} << true
                            << QStringLiteral("expired 1 session(s) of zhangsan");
    QTest::newRow("--all") << QStringList{QStringLiteral("--all")} << true
                           << QStringLiteral("expired 1 session(s) of every customer");
    QTest::newRow("another customer") << QStringList{QStringLiteral("--user"), QStringLiteral("lisi")} << false
                                      << QStringLiteral("expired 0 session(s) of lisi");
}

void TestSandboxAdmin::sessionsExpireEndsTheRunningBanksSessions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ends);
    QFETCH(QString, says);
    QTemporaryDir dir;
    writeSettings(dir.path());
    // Nothing runs yet: a clear message.
    SandboxProcess::Result idle = SandboxProcess::run(dir.path(), QStringList{QStringLiteral("sessions"), QStringLiteral("expire")} + args);
    QCOMPARE(idle.exitCode, 1);
    QVERIFY2(idle.err.contains("no sandbox bank is running"), idle.err.constData());

    SandboxProcess bank(dir.path());
    // start() returns after the program has printed its client configuration, so client.json can
    // be read from here on.
    const QString base = bank.start();
    QVERIFY2(!base.isEmpty(), "the sandbox did not start");
    QFile clientJson(QDir(dir.path()).filePath(QStringLiteral("client.json")));
    QVERIFY(clientJson.open(QIODevice::ReadOnly));
    // The bank lives in another process, so key and modulus come from its file and not from a
    // context() as in SandboxFixture.
    const QJsonObject client = QJsonDocument::fromJson(clientJson.readAll()).object();
    SandboxPhone payer(base, client.value(QStringLiteral("signKey")).toString().toLatin1(),
                       client.value(QStringLiteral("rsaModulus")).toString(),
                       QStringLiteral("iphoneid8fa658da558550adf9da63ea910167e829d07506"));
    // This login makes the one session that the expected outputs count.
    QCOMPARE(payer.login(QStringLiteral("zhangsan"), QStringLiteral("abc12345")).stringByKey(QStringLiteral("Data/errCode")),
             QStringLiteral("000"));

    const SandboxProcess::Result r = SandboxProcess::run(dir.path(), QStringList{QStringLiteral("sessions"), QStringLiteral("expire")} + args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.out.contains(says.toUtf8()), r.out.constData());
    // The running bank has to know of the expiry at once: "400" is its answer to a session that
    // has ended, "000" to one that goes on.
    QCOMPARE(payer.call(QStringLiteral("qryPayerAccountList"), {{QStringLiteral("deviceID"), payer.deviceId()}})
                 .stringByKey(QStringLiteral("Data/errCode")),
             ends ? QStringLiteral("400") : QStringLiteral("000"));

    // Whom to end must be said.
    const SandboxProcess::Result none = SandboxProcess::run(dir.path(), {QStringLiteral("sessions"), QStringLiteral("expire")});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("--user U, --session S or --all"), none.err.constData());
}

void TestSandboxAdmin::parallelAddsAllSucceed_data()
{
    // In a fresh folder the eight commands also race to create and seed the database; in the other
    // row a first command has done that already.
    QTest::addColumn<bool>("seededFirst");
    QTest::newRow("existing state") << true;
    QTest::newRow("fresh state folder") << false;
}

void TestSandboxAdmin::parallelAddsAllSucceed()
{
    QFETCH(bool, seededFirst);
    QTemporaryDir dir;
    {
        QFile settings(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"passwordHashIterations": 1000})");
    }
    if (seededFirst)
        QCOMPARE(SandboxProcess::run(dir.path(), {QStringLiteral("customers"), QStringLiteral("list")}).exitCode, 0);

    constexpr int kParallel = 8;
    std::vector<std::future<SandboxProcess::Result>> runs;
    for (int i = 0; i < kParallel; ++i) {
        // i stays below ten, so the mobile number keeps 11 digits and the account number 16; with
        // more commands the tens would add a digit.
        const QStringList args{QStringLiteral("customers"), QStringLiteral("add"),
                               QStringLiteral("--user"), QStringLiteral("parallel%1").arg(i),
                               QStringLiteral("--name"), QStringLiteral("并行%1").arg(i),
                               QStringLiteral("--mobile"), QStringLiteral("1370000000%1").arg(i),
                               QStringLiteral("--account"), QStringLiteral("622202880000000%1").arg(i),
                               QStringLiteral("--balance"), QStringLiteral("100.00")};
        runs.push_back(std::async(std::launch::async, [&dir, args] {
            return SandboxProcess::run(dir.path(), args, QByteArrayLiteral("abc12345\n123456\n"));
        }));
    }
    for (auto& r : runs) {
        const SandboxProcess::Result res = r.get();
        QVERIFY2(res.exitCode == 0, res.err.constData());
    }

    SandboxSettings s;
    s.stateDir = dir.path();
    SandboxDatabase db;
    QString error;
    QVERIFY2(db.open(SandboxBank::databasePath(dir.path()), &error), qPrintable(error));
    CustomerStore store(db);
    QSet<QString> partyNumbers;
    int added = 0;
    for (const CustomerRecord& c : store.all()) {
        // Two adds that took the same next number would show up here as a repeated partyNo.
        QVERIFY2(!partyNumbers.contains(c.partyNo), qPrintable(c.partyNo));
        partyNumbers.insert(c.partyNo);
        if (c.userId.startsWith(QLatin1String("parallel"))) {
            ++added;
            // A command must have stored the account along with the customer, not just one of
            // them.
            QCOMPARE(store.accountsOf(c.id).size(), 1);
        }
    }
    QCOMPARE(added, kParallel);
    // The demo customer keeps the first number, so in the fresh folder too the seeding came before
    // the adds took theirs.
    QCOMPARE(store.byUserId(QStringLiteral("zhangsan"))->partyNo, QStringLiteral("P0000000001"));
}

// The guiless main creates a QCoreApplication, so no display is needed; the moc file is included
// because the Q_OBJECT class stands in a .cpp file.
QTEST_GUILESS_MAIN(TestSandboxAdmin)
#include "tst_sandbox_admin.moc"
