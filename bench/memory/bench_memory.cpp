// Private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup)
// of the phone: idle after its launch against the sandbox bank, against the
// reference window, started in turn; then two phones making whole payments against the sandbox bank
// through automation, the payer paying and the payee accepting, with both
// phones' memory after rounds 1, 10 and the last.
#include "bench/common/figures.h"
#include "bench/common/launchedprocess.h"
#include "bench/common/stats.h"
#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr double kMiB = 1048576.0;
// Long enough for the work a launch leaves for after its first paint.
constexpr int kSettleMs = 3000;

// 张三 on the demo payer device, logged in at once; 钱一's phone, whose
// receiving account at this bank is 6222020000000009.
const QString kPayerDevice = QStringLiteral("iphoneid8fa658da558550adf9da63ea910167e829d07506");
const QString kPayeeDevice = QStringLiteral("iphoneidab3b0b3e9b9356ae56ea8238f4269e93603f081a");
const QString kPayeeAccount = QStringLiteral("6222020000000009");

// Ends the program with status 1 and does not return, so the code after a call may count on the
// tested condition.
void fail(const char* what)
{
    std::fprintf(stderr, "bench_memory: %s\n", what);
    std::exit(1);
}

// The phone idle: started against the bank, its launch checks done, then
// left alone.
qint64 idlePhone(const QString& profile, const QString& clientJson)
{
    // The phone counts as up when 收款 shows and ZQShakeLoadingView is gone; without both the result
    // is -1.
    PhoneProcess phone;
    if (!phone.start(profile, clientJson) || !phone.waitFor(QStringLiteral("text"), QStringLiteral("收款"))
        || !phone.waitGone(QStringLiteral("name"), QStringLiteral("ZQShakeLoadingView")))
        return -1;
    QThread::msleep(kSettleMs);
    // Read before stop(), since /proc/PID goes away with the process.
    const qint64 bytes = LaunchedProcess::privateBytes(phone.processId());
    phone.stop();
    return bytes;
}

// The counterpart of idlePhone(). --stay keeps the window open after its first paint, as there
// must be a live process to read; leaving the function ends it through p's destructor.
qint64 idleReference(const QString& reference)
{
    LaunchedProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));   // as the phone offscreen
    p.setEnvironment(env);
    if (!p.start(reference, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--stay")}))
        return -1;
    if (!p.waitForLine(QStringLiteral("^reference: first paint"), 20000).hasMatch())
        return -1;
    QThread::msleep(kSettleMs);
    return LaunchedProcess::privateBytes(p.pid());
}

// Records how far the phone's median private memory lies above the reference's. One bank and one
// profile serve all the phone launches, so what one launch writes to the profile is there for the
// next.
void idle(const QString& reference, int runs, Figures& figures)
{
    SandboxProcess bank;
    QString error;
    if (!bank.start(&error))
        fail(qPrintable(error));
    QTemporaryDir profile;
    PhoneProcess::acceptTerms(profile.path());
    std::vector<double> phone, ref;
    for (int r = 0; r < runs; ++r) {
        // In turn, the order reversed every other run.
        qint64 a = -1, b = -1;
        if (r % 2 == 0) {
            a = idlePhone(profile.path(), bank.clientJson());
            b = idleReference(reference);
        } else {
            b = idleReference(reference);
            a = idlePhone(profile.path(), bank.clientJson());
        }
        // -1 stands for a failed launch or an unreadable smaps_rollup. Either ends the program, so
        // no half pair enters the medians.
        if (a < 0 || b < 0)
            fail("a program did not come up");
        phone.push_back(double(a) / kMiB);
        ref.push_back(double(b) / kMiB);
    }
    std::printf("\nprivate memory at idle, %d launches each taken in turn (MiB)\n", runs);
    std::printf("tumopay %.1f  reference %.1f  difference %.1f\n", Stats::median(phone), Stats::median(ref),
                Stats::median(phone) - Stats::median(ref));
    std::fflush(stdout);
    // A difference of two medians, not a median of differences: 52.5 against 46 MiB gives 6.5,
    // within the 8.
    figures.atMost("memory.idle.over.reference", Stats::median(phone) - Stats::median(ref), 8, "MiB",
                   "private memory at idle above the reference window's");
    figures.report("memory.idle", Stats::median(phone), "MiB", "private memory at idle");
    figures.report("memory.idle.reference", Stats::median(ref), "MiB", "the reference window's");
}

// Two phones at one place and the bank: the payer pays, the payee accepts.
class PaymentRounds
{
public:
    // Starts the bank and both phones, reads their idle memory and logs the payer in. It must
    // succeed before round() is called; after a failure the caller still runs tearDown() for
    // whatever had started.
    bool setUp(QString* error);
    // Expects the phones on any screen backToEntries() can lead back from; n only picks the
    // amount.
    bool round(int n);   // one whole payment
    // Each phone's own memory after its launch, before the first payment.
    qint64 payerIdle = -1;
    qint64 payeeIdle = -1;
    // Read anew at each call, and -1 when the figure cannot be read.
    qint64 payerBytes() const { return LaunchedProcess::privateBytes(m_payer.processId()); }
    qint64 payeeBytes() const { return LaunchedProcess::privateBytes(m_payee.processId()); }
    // The phones stop first, so neither is left talking to a bank that has gone.
    void tearDown()
    {
        m_payer.stop();
        m_payee.stop();
        m_bank.stop();
    }

private:
    // Hands ok through, so a caller can test and report in one expression. On failure it prints
    // what both phones show, as the cause may lie on the other one.
    bool step(bool ok, const char* what)
    {
        if (!ok)
            std::fprintf(stderr, "bench_memory: %s; payer shows: %s; payee shows: %s\n", what, qPrintable(m_payer.shown()),
                         qPrintable(m_payee.shown()));
        return ok;
    }
    bool backToEntries();

    // Members are destroyed from the last to the first: the phones, then the bank, then the folder
    // holding the phones' profiles.
    QTemporaryDir m_dir;
    SandboxProcess m_bank;
    PhoneProcess m_payer;
    PhoneProcess m_payee;
};

bool PaymentRounds::setUp(QString* error)
{
    if (!m_bank.start(error))
        return false;
    // Short polling in the launch configuration, which the phones read at their launch.
    QString config = QString::fromUtf8(m_bank.appConfig());
    // Whatever number stands between the tags becomes 1. The result goes back to the bank before
    // the loop below starts the phones.
    config.replace(QRegularExpression(QStringLiteral("<ClientEveryTime>\\d+</ClientEveryTime>")),
                   QStringLiteral("<ClientEveryTime>1</ClientEveryTime>"));
    m_bank.setAppConfig(config.toUtf8());
    // Each phone gets its own profile folder and device id. The tuples hold pointers, so the loop
    // starts the members themselves, not copies.
    for (auto [phone, name, device] : {std::tuple{&m_payer, QStringLiteral("payer"), kPayerDevice},
                                       std::tuple{&m_payee, QStringLiteral("payee"), kPayeeDevice}}) {
        const QString profile = m_dir.filePath(name);
        PhoneProcess::acceptTerms(profile);
        PhoneProcess::setPreference(profile, QStringLiteral("AppDeviceIdKey"), device);
        if (!phone->start(profile, m_bank.clientJson()) || !phone->waitFor(QStringLiteral("text"), QStringLiteral("收款"))
            || !phone->waitGone(QStringLiteral("name"), QStringLiteral("ZQShakeLoadingView"))) {
            *error = QStringLiteral("the %1's phone did not come up").arg(name);
            return false;
        }
        // Both phones get the same coordinates, which is what puts them at one place.
        phone->cmd(QStringLiteral("location"), {{QStringLiteral("lat"), 22.54}, {QStringLiteral("lon"), 114.05}});
    }
    // Both phones are up and no payment has been made, so the readings below are the baselines
    // journeys() subtracts. They come before the taps, which open further screens.
    QThread::msleep(kSettleMs);
    payerIdle = payerBytes();
    payeeIdle = payeeBytes();
    // The payee on his receive shake; the payer logs in on the way to paying.
    if (!m_payee.tap(QStringLiteral("text"), QStringLiteral("收款")) || !m_payer.tap(QStringLiteral("text"), QStringLiteral("付款"))
        || !m_payer.waitFor(QStringLiteral("name"), QStringLiteral("userName"))) {
        *error = QStringLiteral("the phones did not open their shake screens");
        return false;
    }
    m_payer.type(QStringLiteral("userName"), QStringLiteral("zhangsan"));
    m_payer.type(QStringLiteral("userSec"), QStringLiteral("abc12345"));
    QString code;
    // The code is asked of the bank, not read from the picture. It is polled for up to 10 s, since
    // the login form may be up before its code has been made.
    if (!QTest::qWaitFor(
            [&] {
                code = m_bank.tool(QStringLiteral("/sandbox/vcode?latest=1")).value(QStringLiteral("vcode")).toString();
                return !code.isEmpty();
            },
            10000)) {
        *error = QStringLiteral("the bank made no picture code");
        return false;
    }
    m_payer.type(QStringLiteral("userCode"), code);
    m_payer.tap(QStringLiteral("name"), QStringLiteral("LoginButton"));
    // The payer's shake view is taken as the sign of a completed login.
    if (!m_payer.waitFor(QStringLiteral("name"), QStringLiteral("m_pPayShakeView"), 20000)) {
        *error = QStringLiteral("the payer did not log in");
        return false;
    }
    return true;
}

// Brings both phones to their shake screens from wherever the last round left them, tapping again
// at each poll for up to 30 s.
bool PaymentRounds::backToEntries()
{
    return QTest::qWaitFor(
        [this] {
            // Both states are taken before any tap and are what the poll returns, so a tap counts
            // only once a later poll finds the screen there.
            const bool payee = !m_payee.widgetNamed(QStringLiteral("m_pPayeeShakeView")).isEmpty();
            const bool payer = !m_payer.widgetNamed(QStringLiteral("m_pPayShakeView")).isEmpty();
            if (!payee)
                m_payee.tap(QStringLiteral("text"), QStringLiteral("返回"));
            // With 返回 on show the payer goes back a screen; without it he is taken to be at the
            // start, where 付款 leads to the shake screen.
            if (!payer) {
                if (!m_payer.widgetContaining(QStringLiteral("返回")).isEmpty())
                    m_payer.tap(QStringLiteral("text"), QStringLiteral("返回"));
                else
                    m_payer.tap(QStringLiteral("text"), QStringLiteral("付款"));
            }
            return payee && payer;
        },
        30000);
}

// Plays one payment: the payee announces himself, the payer picks him, the payee accepts, the
// payer types his password and confirms. Each step waits for the screen the one before it brings,
// and the first to fail ends the round with false.
bool PaymentRounds::round(int n)
{
    // n = 1 gives 2.00, n = 8 gives 9.00 and n = 9 gives 1.00, so amounts stay between 1.00 and
    // 9.00 and change from one round to the next.
    const QString amount = QStringLiteral("%1.00").arg(1 + n % 9);
    if (!step(backToEntries(), "the phones did not come back to their shake screens"))
        return false;
    // Ctrl+A selects an amount left in the field and the backspace deletes it; otherwise the new
    // digits would join the old ones.
    m_payer.type(QStringLiteral("moneyTextField"), QString(), QStringLiteral("Ctrl+A"));
    m_payer.type(QStringLiteral("moneyTextField"), QStringLiteral("\b") + amount);
    // The payee first: the bank pairs a payer with announcements already made.
    m_payee.cmd(QStringLiteral("shake"), {{QStringLiteral("wait"), true}});
    // The payee's shake view going away is taken as the sign that his announcement was made; only
    // then does the payer shake.
    if (!step(QTest::qWaitFor([this] { return m_payee.widgetNamed(QStringLiteral("m_pPayeeShakeView")).isEmpty(); }, 20000),
              "the payee's shake was not announced"))
        return false;
    m_payer.cmd(QStringLiteral("shake"), {{QStringLiteral("wait"), true}});
    if (!step(m_payer.waitFor(QStringLiteral("text"), kPayeeAccount, 20000) && m_payer.tap(QStringLiteral("text"), kPayeeAccount),
              "the payer did not find the payee"))
        return false;
    if (!step(m_payee.waitFor(QStringLiteral("text"), QStringLiteral("接受"), 20000)
                  && m_payee.tap(QStringLiteral("text"), QStringLiteral("接受")),
              "the payee did not see the request"))
        return false;
    if (!step(m_payer.waitFor(QStringLiteral("text"), QStringLiteral("确认付款"), 20000)
                  && m_payer.type(QStringLiteral("passwordTextField"), QStringLiteral("123456")),
              "the payer could not type his password"))
        return false;
    // A tap while the screen still settles may go nowhere: again until booked.
    const QString booked = QStringLiteral("恭喜您，您已成功提交付款！");
    const bool done = QTest::qWaitFor(
        [&] {
            // Looked for before the tap, so a payment already seen as booked is not confirmed
            // again, and after it, so success need not wait for the next poll.
            if (!m_payer.widgetContaining(booked).isEmpty())
                return true;
            m_payer.tap(QStringLiteral("name"), QStringLiteral("confirmButton"));
            return !m_payer.widgetContaining(booked).isEmpty();
        },
        30000);
    // Tapping 结果查询 moves on from the success message; backToEntries() takes over from there in the
    // next round.
    return step(done && m_payer.tap(QStringLiteral("text"), QStringLiteral("结果查询")), "the payment was not booked");
}

// Runs the payments and records the growth figures at the end. A failed round returns false with
// no figure recorded, as a broken-off run has no last value to compare.
bool journeys(int rounds, Figures& figures)
{
    PaymentRounds p;
    QString error;
    if (!p.setUp(&error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        p.tearDown();
        return false;
    }
    std::printf("\nwhole payments, two phones against the sandbox bank: private memory (MiB) after launch and after round\n");
    std::printf("%6s %10s %10s %10s\n", "round", "payer", "payee", "seconds");
    std::printf("%6s %10.2f %10.2f\n", "idle", double(p.payerIdle) / kMiB, double(p.payeeIdle) / kMiB);
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    double payer1 = 0, payee1 = 0, payer10 = 0, payee10 = 0, payerN = 0, payeeN = 0;
    for (int r = 1; r <= rounds; ++r) {
        if (!p.round(r)) {
            p.tearDown();
            return false;
        }
        // With 100 rounds memory is read after 1, 10, 25, 50, 75 and 100. The other multiples of
        // 25 only fill the table; the figures use the first, the tenth and the last.
        if (r == 1 || r == 10 || r == rounds || r % 25 == 0) {
            // What a round leaves for later (polling, deleted screens) settles first.
            QThread::msleep(2000);
            const double payer = double(p.payerBytes()) / kMiB, payee = double(p.payeeBytes()) / kMiB;
            std::printf("%6d %10.2f %10.2f %10.0f\n", r, payer, payee, double(timer.elapsed()) / 1e3);
            std::fflush(stdout);
            // Separate ifs, not a chain, since one round can be several of these: with rounds = 1
            // it is both the first and the last.
            if (r == 1)
                payer1 = payer, payee1 = payee;
            if (r == 10)
                payer10 = payer, payee10 = payee;
            if (r == rounds)
                payerN = payer, payeeN = payee;
        }
    }
    p.tearDown();
    // Each phone is held against its own idle reading: 50 MiB at idle and 53 after round 1 count
    // as 3.
    figures.atMost("memory.payer.after.round1", payer1 - double(p.payerIdle) / kMiB, 4, "MiB",
                   "the payer's private memory after a whole payment above its own after launch");
    figures.atMost("memory.payee.after.round1", payee1 - double(p.payeeIdle) / kMiB, 4, "MiB",
                   "the payee's (a whole receive journey) above its own after launch");
    // Up to 10 rounds there is no stretch to measure: at 10 the divisor would be 0, and below that
    // payer10 and payee10 were never set.
    if (rounds > 10) {
        // MiB times 1024 gives KiB: 60 at round 10 and 60.045 at round 100 make 1024 * 0.045 / 90
        // = 0.512 KiB a round. The max keeps one phone's growth from hiding behind the other's.
        const double perRound = 1024.0 * std::max(payerN - payer10, payeeN - payee10) / double(rounds - 10);
        figures.atMost("memory.growth", perRound, 1, "KiB/round",
                       "growth a round from round 10 to " + std::to_string(rounds) + ", the larger phone's");
    }
    return true;
}

} // namespace

// Returns 0 when the idle launches and the payments came through, 1 otherwise. A figure over its
// budget shows only in the printed output and leaves the exit code alone.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_memory"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Private memory of tumopay at idle against the reference window, and of two phones making whole\n"
        "payments against the sandbox bank after rounds 1, 10 and the last."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Idle launches of each (default 7)."),
                                  QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Payments (default 100; 0: none)."),
                                    QStringLiteral("N"), QStringLiteral("100"));
    parser.addOptions({runs, rounds});
    parser.process(app);
    bool ok1 = false, ok2 = false;
    const int n = parser.value(runs).toInt(&ok1);
    const int r = parser.value(rounds).toInt(&ok2);
    if (!ok1 || !ok2 || n < 1 || n > 100 || r < 0 || r > 10000)
        fail("--runs takes 1 to 100, --rounds 0 to 10000");
    const QString build = PhoneProcess::buildDir();
    const QString reference = build + QStringLiteral("/bench/launch/bench_launch_reference");

    Figures figures;
    Figures::printLoad("start");
    // idle() ends the program itself when a launch fails, so the payments start only after a
    // complete idle measurement.
    idle(reference, n, figures);
    // With r == 0 the || skips the payments and the run counts as a success.
    const bool ok = r == 0 || journeys(r, figures);
    Figures::printLoad("end");
    figures.printTable();
    return ok ? 0 : 1;
}
