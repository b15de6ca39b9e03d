// The administration commands of tumopay-sandbox, run as a person runs them:
// several at once over one state folder must each do their whole work.

#include "sandbox/lib/customerstore.h"
#include "sandbox/lib/sandboxbank.h"
#include "sandbox/lib/sandboxdatabase.h"
#include "sandboxprocess.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <vector>

class TestSandboxAdmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parallelAddsAllSucceed_data();
    void parallelAddsAllSucceed();
};

void TestSandboxAdmin::parallelAddsAllSucceed_data()
{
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
        QVERIFY2(!partyNumbers.contains(c.partyNo), qPrintable(c.partyNo));
        partyNumbers.insert(c.partyNo);
        if (c.userId.startsWith(QLatin1String("parallel"))) {
            ++added;
            QCOMPARE(store.accountsOf(c.id).size(), 1);
        }
    }
    QCOMPARE(added, kParallel);
    QCOMPARE(store.byUserId(QStringLiteral("zhangsan"))->partyNo, QStringLiteral("P0000000001"));
}

QTEST_GUILESS_MAIN(TestSandboxAdmin)
#include "tst_sandbox_admin.moc"
