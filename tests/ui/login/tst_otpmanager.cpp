// The one-time-password countdown: its arithmetic tick by tick, the one
// timer, the verification results and where the seconds label sits.

#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "widgets/linefitting.h"
#include "widgets/zqlinelabel.h"
#include "widgets/zqotpmanager.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// Builds a fresh host window with a resend button, info label, code field and password field for
// every test function and data row, then hands them to a new ZQOtpManager. Tests drive the
// countdown in one of two ways. Either they let the real timer run and wait on timerCount(), or
// they stop it with timerInvalidate() and step it through ticks(). The checks read the outcome
// from the widgets as well as from the manager, since the countdown shows itself through both.
class TestOtpManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startShowsWhereItWentAndTicksAtOnce();
    void countdownAfterTicks_data();
    void countdownAfterTicks();
    void restartKeepsOneTimer();
    void timerRunsOnItsOwn();
    void verificationResults_data();
    void verificationResults();
    void sendFailureAndResend();
    void secondsLabelSitsBehindTheTextUpToZai_data();
    void secondsLabelSitsBehindTheTextUpToZai();
    void withoutANumberTheTextStays();

private:
    // Calls timeNext() directly, without entering the event loop, so no timer tick can slip in
    // between the calls. For an exact count afterwards, the timer must be stopped or the event
    // loop must not run again before the check.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_otp->timeNext();
    }

    // Owns the four widgets below as their parent; the raw pointers are valid only between init()
    // and cleanup().
    std::unique_ptr<QWidget> m_host;
    UIButton* m_resend = nullptr;
    ZQLineLabel* m_info = nullptr;
    QLineEdit* m_field = nullptr;
    QLineEdit* m_password = nullptr;
    std::unique_ptr<ZQOtpManager> m_otp;
};

void TestOtpManager::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(320, 200);
    m_resend = new UIButton(m_host.get());
    m_resend->setTitle(u"重新获取"_s);
    m_info = new ZQLineLabel(m_host.get());
    m_info->setFont(UIFont::systemFontOfSize(14));
    m_info->setGeometry(8, 48, 294, 72);
    m_field = new QLineEdit(m_host.get());
    m_password = new QLineEdit(m_host.get());
    // isVisible() is true only when every ancestor is shown too, so without this the checks on the
    // seconds label could not succeed.
    m_host->show();
    m_otp = std::make_unique<ZQOtpManager>(m_resend, m_info, m_field, m_password);
}

void TestOtpManager::cleanup()
{
    // The manager holds raw pointers to the host's children, so it goes first, while they still
    // exist.
    m_otp.reset();
    m_host.reset();
}

void TestOtpManager::startShowsWhereItWentAndTicksAtOnce()
{
    QCOMPARE(m_field->placeholderText(), u"请输入手机动态密码"_s);
    QCOMPARE(m_password->placeholderText(), u"请输入取款密码"_s);
    // Disabled on purpose, so that the later isEnabled() check proves that the start switches the
    // field on.
    m_field->setEnabled(false);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    // The run of spaces before "秒" leaves room for the seconds, which a separate label draws on
    // top.
    QCOMPARE(m_info->text(), u"手机动态密码已经发送到138****8002,请在      秒内输入。"_s);
    QVERIFY(m_resend->isHidden());
    QVERIFY(m_field->isEnabled());
    // Still the full 120, because no event loop has run since the start and the first tick needs
    // one.
    QCOMPARE(m_otp->timerCount(), 120);
    QVERIFY(m_otp->countDownLabel());
    QVERIFY(m_otp->countDownLabel()->isVisible());
    // The first tick is due at once, not a second later.
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() == 119; }, 500));
    QCOMPARE(m_otp->countDownLabel()->text(), u"119"_s);
}

void TestOtpManager::countdownAfterTicks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("resendShown");
    QTest::addColumn<bool>("expired");
    QTest::newRow("1: 119 at once") << 1 << u"119"_s << false << false;
    // Rows 59 and 60 enclose the point where the resend button appears: 120 - 59 = 61 keeps it
    // hidden, 120 - 60 = 60 shows it.
    QTest::newRow("59: not yet") << 59 << u"61"_s << false << false;
    QTest::newRow("60: resend shows") << 60 << u"60"_s << true << false;
    QTest::newRow("119: last second") << 119 << u"1"_s << true << false;
    // At zero the seconds label is emptied and does not read "0".
    QTest::newRow("120: spent") << 120 << QString() << true << true;
}

void TestOtpManager::countdownAfterTicks()
{
    QFETCH(int, n);
    QFETCH(QString, seconds);
    QFETCH(bool, resendShown);
    QFETCH(bool, expired);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    // Must come before any return to the event loop; otherwise the pending first tick would be
    // added to the n made by hand.
    m_otp->timerInvalidate();   // the test ticks by hand
    // Both fields are filled so that their clearing at expiry can be told from fields that were
    // empty all along.
    m_field->setText(u"1234"_s);
    m_password->setText(u"123456"_s);
    ticks(n);
    QCOMPARE(m_otp->timerCount(), 120 - n);
    QCOMPARE(m_otp->countDownLabel()->text(), seconds);
    // The button and the expiry are separate columns because between 60 and 119 ticks the button
    // is shown while the code is still accepted.
    QCOMPARE(!m_resend->isHidden(), resendShown);
    QCOMPARE(m_otp->countDownLabel()->isVisible(), !expired);
    QCOMPARE(m_field->isEnabled(), !expired);
    QCOMPARE(m_field->placeholderText(), expired ? u"请重新获取"_s : u"请输入手机动态密码"_s);
    QCOMPARE(m_field->text().isEmpty(), expired);
    QCOMPARE(m_password->text().isEmpty(), expired);
    if (expired)
        QCOMPARE(m_info->text(), u"手机动态密码已失效，请点击重新发送。"_s);
    else
        QVERIFY(m_info->text().startsWith(u"手机动态密码已经发送到"_s));
}

void TestOtpManager::restartKeepsOneTimer()
{
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    QCoreApplication::processEvents();
    // Long enough for a leftover first tick to fire, yet too short for the next regular one, so
    // exactly one tick is expected.
    QTest::qWait(50);
    // Two pending first ticks would have taken two seconds off.
    QCOMPARE(m_otp->timerCount(), 119);
    m_otp->timerInvalidate();
    // Takes the count from 119 to 89, so the following start must reset a countdown that is partly
    // used.
    ticks(30);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    QCOMPARE(m_otp->timerCount(), 120);
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() == 119; }, 500));
    QVERIFY(m_otp->isCounting());
    QVERIFY(m_resend->isHidden());
}

void TestOtpManager::timerRunsOnItsOwn()
{
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    // Reaching 118 takes a second tick, which proves that the timer repeats. The comparison is
    // "<=" because the wait polls and may see a later value.
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() <= 118; }, 5000));
    QCOMPARE(m_otp->countDownLabel()->text(), QString::number(m_otp->timerCount()));
    m_otp->timerInvalidate();
    const int stopped = m_otp->timerCount();
    // Longer than one period, so a timer still running would have changed the count.
    QTest::qWait(1200);
    QCOMPARE(m_otp->timerCount(), stopped);
    QVERIFY(m_field->isEnabled());   // stopping alone spends nothing
}

void TestOtpManager::verificationResults_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("countsOn");
    // Only "020" lets the user try again within the same countdown.
    QTest::newRow("020 wrong password") << u"020"_s << true;
    QTest::newRow("021 spent") << u"021"_s << false;
    QTest::newRow("001 network") << u"001"_s << false;
    QTest::newRow("empty") << QString() << false;
    // The code is compared as text: "20" lacks the leading zero and ends the countdown like any
    // other result.
    QTest::newRow("20 is not 020") << u"20"_s << false;
}

void TestOtpManager::verificationResults()
{
    QFETCH(QString, code);
    QFETCH(bool, countsOn);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() == 119; }, 500));
    m_field->setText(u"000000"_s);
    m_password->setText(u"123456"_s);
    m_otp->verfiyWithErrorCode(code);
    QVERIFY(m_field->text().isEmpty());
    QVERIFY(m_password->text().isEmpty());
    // One flag decides all four checks: while the count goes on, the field is enabled, the resend
    // button hidden and the seconds visible; once it ends, each of them is reversed.
    QCOMPARE(m_otp->isCounting(), countsOn);
    QCOMPARE(m_field->isEnabled(), countsOn);
    QCOMPARE(m_resend->isHidden(), countsOn);
    QCOMPARE(m_otp->countDownLabel()->isVisible(), countsOn);
}

void TestOtpManager::sendFailureAndResend()
{
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() == 119; }, 500));
    m_field->setText(u"12"_s);
    m_otp->otpSendFail();
    QVERIFY(!m_resend->isHidden());
    QVERIFY(m_field->text().isEmpty());
    // Only the text of the seconds label is cleared here; the count behind it is untouched.
    QVERIFY(m_otp->countDownLabel()->text().isEmpty());
    QVERIFY(m_otp->isCounting());   // the count runs on
    m_otp->resendButtonTap();
    QVERIFY(m_resend->isHidden());
    // Success spends the password like any other result but "020".
    m_otp->verfiySuccess();
    QVERIFY(!m_otp->isCounting());
    QVERIFY(!m_field->isEnabled());
    QVERIFY(!m_resend->isHidden());
}

void TestOtpManager::secondsLabelSitsBehindTheTextUpToZai_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("two rows") << 294;
    QTest::newRow("narrow: three rows") << 180;
    QTest::newRow("wide: one row") << 600;
}

void TestOtpManager::secondsLabelSitsBehindTheTextUpToZai()
{
    QFETCH(int, width);
    // The width has to be set before the first start, because that is when the seconds label gets
    // its place.
    m_info->resize(width, 72);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    const QString head = u"手机动态密码已经发送到138****8002,请在"_s;
    const TextRows rows = calculateRowWithFontAndWidth(head, m_info->font(), width);
    // The box begins one point left of the end of the last row, rounded down: a last row 57.6 wide
    // gives 57 - 1 = 56.
    const int x = int(std::floor(QFontMetricsF(m_info->font()).horizontalAdvance(head.mid(rows.lastLineStart)))) - 1;
    QLabel* seconds = m_otp->countDownLabel();
    QCOMPARE(seconds->parentWidget(), m_info);
    // The top follows from the row count: one row gives 0, two give 24, three give 48.
    QCOMPARE(seconds->geometry(), QRect(x, 24 * (rows.rows - 1), 25, 20));
    QCOMPARE(seconds->alignment(), Qt::AlignCenter);
    // The label draws that many rows 24 points apart, so the box lands on
    // the row of "在".
    QCOMPARE(m_info->rowPitch(), 24);
    // It keeps its place for later starts.
    const QRect placed = seconds->geometry();
    // At this width the text would wrap differently, so a recomputed position would show up as a
    // changed geometry.
    m_info->resize(100, 72);
    m_otp->startTimerWithPhoneNumber(u"138****8002"_s);
    QCOMPARE(m_otp->countDownLabel()->geometry(), placed);
}

void TestOtpManager::withoutANumberTheTextStays()
{
    m_info->setText(u"原来的文字"_s);
    // Without a number the countdown still runs, but no seconds label is made and the info text is
    // left alone until expiry.
    m_otp->startTimerWithPhoneNumber(std::nullopt);
    QCOMPARE(m_info->text(), u"原来的文字"_s);
    QVERIFY(!m_otp->countDownLabel());
    QVERIFY(QTest::qWaitFor([&] { return m_otp->timerCount() == 119; }, 500));
    // One tick has already been taken, so 119 more bring the count to exactly zero.
    ticks(119);
    QCOMPARE(m_info->text(), u"手机动态密码已失效，请点击重新发送。"_s);
}

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestOtpManager)
#include "tst_otpmanager.moc"
