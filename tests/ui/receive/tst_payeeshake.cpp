// The receive shake screen and the home screen's receive button against a
// local server: the announcement's body, the request list it opens, what a
// refusal, a location failure or the back button leave behind.

#include "receivefixture.h"

#include "core/common/localization.h"
#include "platform/automation/automationwidgets.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/search/payeesearchcontroller.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/receive/shake/payeeshakeview.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/launchhooks.h"
#include "widgets/zqshakeanimatedview.h"

#include <QGeoCoordinate>
#include <QLabel>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Fields of one receive account, used in two ways: wrapped by ReceiveFixture::answer and parsed to
// make the account known beforehand, or given to the server as its reply to qryReceiveAccount.
// Several tests expect the values literally, RA5 as the accountSeqID and the name, number and bank
// in the label, so a change here must be carried into them.
const QByteArray kAccount = "<accountSeqID>RA5</accountSeqID><accountOpenBankName>东岸银行</accountOpenBankName>"
                            "<accountNo>***2233</accountNo><accountName>*四</accountName><recordNum>1</recordNum>";
} // namespace

// Each test drives the controllers against the fixture's server and judges them by request counts,
// bodies, alerts and presented screens. Something that should happen is polled with a time limit;
// something that should not happen gets a fixed qWait before the count is taken, because no event
// marks a request that was not sent.
class TestPayeeShake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    // A failed QVERIFY here makes Qt Test skip the test function, so no test runs on a half-built
    // fixture.
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup()
    {
        m_fx.tearDown();
        LaunchHooks::reset();
    }

    void announcementBody_data();
    void announcementBody();
    void accountQueryBodyUsesSeconds();
    void startAsksForTheAccountOnlyWithoutOne_data();
    void startAsksForTheAccountOnlyWithoutOne();
    void shakeAnnouncesAndOpensTheList();
    void refusedAnnouncementReturnsToIdle();
    void backCancelsTheAnnouncement();
    void tapOnThePictureStartsAShake();
    void locationFailureShowsTheMessage();
    void homeReceiveButton_data();
    void homeReceiveButton();

private:
    ReceiveFixture m_fx;
};

void TestPayeeShake::announcementBody_data()
{
    QTest::addColumn<QVariant>("location");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("latitude");
    // QGeoCoordinate takes the latitude first while the body lists the longitude first. The two
    // numbers differ, so a swap shows: (22.54, 114.05) must give longitude 114.050000 and latitude
    // 22.540000, with six decimals.
    QTest::newRow("a fix") << QVariant::fromValue(QGeoCoordinate(22.54, 114.05)) << u"114.050000"_s << u"22.540000"_s;
    QTest::newRow("west and south") << QVariant::fromValue(QGeoCoordinate(-33.8688, -70.6693)) << u"-70.669300"_s
                                    << u"-33.868800"_s;
    QTest::newRow("no location") << QVariant() << u"0.000000"_s << u"0.000000"_s;
    // A default QGeoCoordinate holds NaN for both values. It must be written as zeros like the
    // missing location above, not as the text of a NaN.
    QTest::newRow("invalid location") << QVariant::fromValue(QGeoCoordinate()) << u"0.000000"_s << u"0.000000"_s;
}

void TestPayeeShake::announcementBody()
{
    QFETCH(QVariant, location);
    QFETCH(QString, longitude);
    QFETCH(QString, latitude);
    const QString body = PayeeShakeViewController::announcementBody(u"RA5"_s, location);
    QVERIFY(body.startsWith(u"&channelType=8&timeStamp="_s));
    // The list comparison depends on order, so a moved, missing or additional field fails even
    // when the values below are right.
    QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"timeStamp"_s, u"signData"_s, u"deviceID"_s,
                                                       u"accountSeqID"_s, u"longitude"_s, u"latitude"_s}));
    QCOMPARE(ReceiveFixture::value(body, u"accountSeqID"_s), u"RA5"_s);
    QCOMPARE(ReceiveFixture::value(body, u"longitude"_s), longitude);
    QCOMPARE(ReceiveFixture::value(body, u"latitude"_s), latitude);
    // The clock decides the value, so just its length is fixed: 8 characters here, against the 14
    // digits of the account query.
    QCOMPARE(ReceiveFixture::value(body, u"timeStamp"_s).size(), 8);
}

void TestPayeeShake::accountQueryBodyUsesSeconds()
{
    const QString body = PayeeShakeViewController::qryReceiveAccountBody();
    // This body starts without the ampersand that the announcement and the home screen's query
    // carry. The three are built differently and the tests pin each form.
    QVERIFY(body.startsWith(u"channelType=8&timeStamp="_s));
    QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"timeStamp"_s, u"signData"_s, u"deviceID"_s}));
    QVERIFY(QRegularExpression(u"^\\d{14}$"_s).match(ReceiveFixture::value(body, u"timeStamp"_s)).hasMatch());
    QVERIFY(!ReceiveFixture::value(body, u"signData"_s).isEmpty());
}

void TestPayeeShake::startAsksForTheAccountOnlyWithoutOne_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("account known") << true;
    QTest::newRow("account unknown") << false;
}

void TestPayeeShake::startAsksForTheAccountOnlyWithoutOne()
{
    QFETCH(bool, known);
    // The account has to be stored before the push, because the starting screen decides from the
    // stored data whether to ask the server.
    if (known)
        PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    // The reply is set for both rows. With a known account a needless request would still be
    // answered, and the count of 0 below is what reveals it.
    m_fx.reply(u"qryReceiveAccount"_s, kAccount);
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    QCOMPARE(shake->title(), u"收款"_s);
    QVERIFY(ReceiveFixture::waitIdle());
    // Gives a late request time to arrive, so that a count of 0 does not merely mean that none has
    // come yet.
    QTest::qWait(50);
    QCOMPARE(m_fx.count(u"qryReceiveAccount"_s), known ? 0 : 1);
    if (!known)
        QVERIFY(m_fx.bodies(u"qryReceiveAccount"_s).first().startsWith(u"channelType=8&timeStamp="_s));
    // Both rows must end with the same account, whether it was parsed beforehand or came with the
    // server's answer.
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData()->accountSeqID(), u"RA5"_s);
    QVERIFY(ReceiveFixture::messages(shake->view()).isEmpty());
}

void TestPayeeShake::shakeAnnouncesAndOpensTheList()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    QCOMPARE(shake->payeeShakeView()->accountLabel()->text(), u"*四  ***2233\n东岸银行"_s);
    QVERIFY(shake->isGravityReceiver());
    shake->manueStartShake();
    // Checked with no wait in between: the animation has to run as soon as the shake starts,
    // before a location or an answer is there.
    QVERIFY(shake->payeeShakeView()->isAnimating());
    QVERIFY(m_fx.waitForRequests(u"sendReceiveRequest"_s, 1));
    QVERIFY(QTest::qWaitFor([shake] { return shake->isPopShakeView(); }, 5000));
    QVERIFY(shake->searchController());
    // The list is presented inside a navigation controller of its own, so the presented controller
    // is not the list; searchController() is the way to reach it.
    QCOMPARE(shake->presentedViewController()->metaObject()->className(), "UINavigationController");
    QVERIFY(!shake->payeeShakeView()->isAnimating());
    QVERIFY(shake->searchController()->flashTimer());
    // The list now takes the motion samples itself. The shake screen gets them back when the list
    // closes, as checked at the end.
    QVERIFY(shake->searchController()->isGravityReceiver());
    // The list polls at once.
    QVERIFY(m_fx.waitForRequests(u"qryReceiveStateResult"_s, 1));
    QCOMPARE(ReceiveFixture::value(m_fx.bodies(u"sendReceiveRequest"_s).first(), u"accountSeqID"_s), u"RA5"_s);

    // A fix while the list is over this screen sends nothing from here.
    NotificationCenter::defaultCenter().postNotification(u"TumoApp_Notice_Location_Success"_s,
                                                         QVariant::fromValue(ReceiveFixture::kWhere));
    QTest::qWait(100);
    // The one request is the shake's own announcement from above; a second would mean that the
    // posted fix was used while the list was open.
    QCOMPARE(m_fx.count(u"sendReceiveRequest"_s), 1);

    // Back on this screen it takes the samples again and may announce anew.
    shake->searchController()->backButtonEvents();
    // Both must clear, the presented list and the isPopShakeView flag; the dismissal may take a
    // while, so they are polled together.
    QVERIFY(QTest::qWaitFor([shake] { return !shake->presentedViewController() && !shake->isPopShakeView(); }, 3000));
    QVERIFY(shake->isGravityReceiver());
}

void TestPayeeShake::refusedAnnouncementReturnsToIdle()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    // The code 999 makes the answer a refusal, and the fixture's message for it is the "msg 999"
    // expected in the alert.
    m_fx.reply(u"sendReceiveRequest"_s, {}, "999");
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    shake->manueStartShake();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 999"_s);
    QVERIFY(!shake->payeeShakeView()->isAnimating());
    // After a refusal the picture is back, no list is open and the samples are still taken, so the
    // customer can shake again at once.
    QVERIFY(shake->payeeShakeView()->imageView()->isVisible());
    QVERIFY(!shake->presentedViewController());
    QVERIFY(shake->isGravityReceiver());
}

void TestPayeeShake::backCancelsTheAnnouncement()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    // The answer is held back for 1000 ms, which leaves time to press back while the announcement
    // is still under way.
    m_fx.reply(u"sendReceiveRequest"_s, {}, "000", 1000);
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    // Leaving the screen may delete the controller. The guarded pointer turns null then, and the
    // check below accepts either a deleted controller or one that presents nothing.
    QPointer<PayeeShakeViewController> guard(shake);
    shake->manueStartShake();
    QVERIFY(m_fx.waitForRequests(u"sendReceiveRequest"_s, 1));
    shake->backButtonEvents();
    QVERIFY(QTest::qWaitFor([this] { return m_fx.nav()->topViewController() == m_fx.root(); }, 3000));
    // Longer than the 1000 ms delay of the answer, so a reply that was not cancelled would have
    // arrived and opened the list by now.
    QTest::qWait(1500);
    QVERIFY(!m_fx.root()->presentedViewController());
    QVERIFY(!guard || !guard->presentedViewController());
    QVERIFY(ReceiveFixture::outstanding().isEmpty());
}

void TestPayeeShake::tapOnThePictureStartsAShake()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    // With a delay of 60000 ms no answer comes during the test, and the view stays in its
    // searching state while it is examined.
    m_fx.reply(u"sendReceiveRequest"_s, {}, "000", 60000);
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    // The tap point is a screen position, so it is taken after the navigation has stopped moving
    // the view.
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.nav()->isAnimating(); }, 3000));
    PayeeShakeView* view = shake->payeeShakeView();
    const auto point = AutomationWidgets::tapPoint(view->imageView(), m_fx.window()->screen());
    QVERIFY(point);
    QCOMPARE(AutomationWidgets::tapAt(m_fx.window()->screen(), *point), QString());
    QVERIFY(view->isAnimating());
    QVERIFY(!view->imageView()->isVisible() && !view->textView()->isVisible());
    QVERIFY(view->shakeView()->isVisible());
    // The animated view takes the picture's place, and equal centres keep the swap from jumping.
    QCOMPARE(view->shakeView()->geometry().center(), view->imageView()->geometry().center());
    QVERIFY(m_fx.waitForRequests(u"sendReceiveRequest"_s, 1));
    // The hidden picture takes no second tap: no second search, no second
    // announcement.
    QCOMPARE(AutomationWidgets::tapAt(m_fx.window()->screen(), *point), QString());
    QTest::qWait(500);
    QCOMPARE(m_fx.count(u"sendReceiveRequest"_s), 1);
}

void TestPayeeShake::locationFailureShowsTheMessage()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount));
    PayeeShakeViewController* shake = m_fx.push<PayeeShakeViewController>();
    // Starts the animation without the search that manueStartShake() would begin, so the failure
    // that follows belongs to no search of this screen.
    shake->handleGravityAnimation();
    shake->handleLocationFail();
    // A failure of a search this screen did not start changes nothing.
    QVERIFY(shake->payeeShakeView()->isAnimating());
    QVERIFY(ReceiveFixture::messages(shake->view()).isEmpty());

    // Must be set before the shake, since the search that it starts is the one that has to fail.
    LocationServices::shared().setPermissionRefused(true);
    shake->manueStartShake();
    QVERIFY(QTest::qWaitFor([shake] { return !shake->payeeShakeView()->isAnimating(); }, 5000));
    QCOMPARE(ReceiveFixture::messages(shake->view()), QStringList{ZQLocalizedString(u"地理位置失败提示"_s)});
    // A failed location sends no announcement at all, although announcementBody() could write
    // zeros for a missing one.
    QCOMPARE(m_fx.count(u"sendReceiveRequest"_s), 0);
}

void TestPayeeShake::homeReceiveButton_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("requests");
    QTest::newRow("known account") << true << QByteArray() << QByteArray("000") << u"PayeeShakeViewController"_s << 0;
    QTest::newRow("server has one") << false << QByteArray("1") << QByteArray("000") << u"PayeeShakeViewController"_s << 1;
    QTest::newRow("server has none") << false << QByteArray("0") << QByteArray("000") << u"PayeeSettingViewController"_s
                                     << 1;
    // An accepted answer with a count other than 0 or 1 opens nothing and raises no alert, unlike
    // the refused row, which raises one.
    QTest::newRow("other count") << false << QByteArray("2") << QByteArray("000") << QString() << 1;
    QTest::newRow("refused") << false << QByteArray("1") << QByteArray("999") << QString() << 1;
}

void TestPayeeShake::homeReceiveButton()
{
    QFETCH(bool, known);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, code);
    QFETCH(QString, opened);
    QFETCH(int, requests);
    Profile::current().setPreference(HomeViewController::hideProtocolViewKey(), true);
    PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
    // Starts at 1 so that the 0 expected after the setting screen opens proves that the button's
    // path changed it.
    payee.setCurPayeeAccountType(1);
    if (known)
        payee.parserPayeeData(ReceiveFixture::answer(kAccount));
    // The id is filled in for the count 1 alone: "1" gives RA5 with recordNum 1, while "0" and "2"
    // give an empty id with their count.
    m_fx.reply(u"qryReceiveAccount"_s,
               "<accountSeqID>" + QByteArray(answer == "1" ? "RA5" : "") + "</accountSeqID><recordNum>" + answer
                   + "</recordNum>",
               code);
    m_fx.reply(u"qryReceiveStateResult"_s, {});
    auto* home = new HomeViewController;
    auto* nav = new UINavigationController(home);
    m_fx.window()->setRootViewController(nav);
    home->receiptButtonEvents();
    if (requests) {
        QVERIFY(m_fx.waitForRequests(u"qryReceiveAccount"_s, 1));
        const QString body = m_fx.bodies(u"qryReceiveAccount"_s).first();
        QVERIFY(body.startsWith(u"&channelType=8&timeStamp="_s));
        // The home screen asks the same interface as the shake screen, but with an 8-character
        // time stamp instead of 14 digits.
        QCOMPARE(ReceiveFixture::value(body, u"timeStamp"_s).size(), 8);
        QVERIFY(ReceiveFixture::waitIdle());
    }
    QTest::qWait(50);
    QCOMPARE(m_fx.count(u"qryReceiveAccount"_s), requests);
    // Searches the whole phone screen, so an overlay left on either the home screen or the opened
    // one is found.
    QVERIFY(ReceiveFixture::messages(m_fx.window()->screen()).isEmpty());
    UIViewController* top = nav->topViewController();
    if (opened.isEmpty()) {
        // Comparing the pointers shows that nothing was pushed over this very home screen.
        QCOMPARE(top, home);
    } else {
        QCOMPARE(QString::fromLatin1(top->metaObject()->className()), opened);
        if (opened == u"PayeeSettingViewController"_s)
            QCOMPARE(payee.curPayeeAccountType(), 0);
    }
    QCOMPARE(m_fx.alerts().size(), code == "000" ? 0 : 1);
}

QTEST_MAIN(TestPayeeShake)
#include "tst_payeeshake.moc"
