// The settings menu: its rows, where each leads, the receiving-account row's
// two paths, rating, and the share and about pages.

#include "settingsfixture.h"

#include "core/common/notificationcenter.h"
#include "platform/images/asyncimagedownloader.h"
#include "platform/images/imagecachequeue.h"
#include "core/common/urlopener.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/manage/accountmanagerviewcontroller.h"
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/settings/about/aboutview.h"
#include "screens/settings/about/aboutviewcontroller.h"
#include "screens/settings/settingview.h"
#include "screens/settings/settingviewcontroller.h"
#include "screens/settings/share/shareview.h"
#include "screens/settings/share/shareviewcontroller.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// An account fragment without a recordNum. The tests that use it append <recordNum>1</recordNum>,
// so the same account serves both as data held before the menu is tapped and as the body of a
// server reply.
const QByteArray kAccount = "<accountSeqID>RA000001</accountSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
                            "<accountNo>***2233</accountNo><accountName>*四</accountName>";

// The text is wrapped in one Application root, so callers pass just the child elements. Share
// tests must store it before they build their screen. rating() stores it after init() has already
// built the menu, which means the rating row has to look up its address at the tap, not at
// construction.
void storeConfig(const QByteArray& application)
{
    GlobalDataManager::sharedDataManager().dataDic().insert(
        kGlobalDataManager_AppConfig,
        QVariant::fromValue(XmlTreeBuilder::parse("<Application>" + application + "</Application>").tree));
}

// A plain 40 by 40 picture. The size differs on purpose from the 120 by 120 view that shows it, so
// a test can tell the loaded picture's size from the size of its frame.
QByteArray png(QColor colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the whole PNG once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row starts with a new menu in
// m_menu, pushed by the fixture. Rows are opened either by selecting them in the table or by
// calling gotoViewWithIndex, and screens that appear are then read back through the fixture's list
// of modals.
class TestSettingsMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init();
    void cleanup();

    void rowsInOrder();
    void rowsOpenTheirScreens_data();
    void rowsOpenTheirScreens();
    void knownAccountOpensManagementWithoutRequest();
    void receivingAccountQuery_data();
    void receivingAccountQuery();
    void accountChangeClosesTheWholeFlow();
    void rating_data();
    void rating();
    void shareCopiesTheDownloadAddress_data();
    void shareCopiesTheDownloadAddress();
    void shareShowsTheQRCodeByAddress();
    void aboutShowsNameAndVersion();

private:
    SettingViewController* m_menu = nullptr;
    SettingsFixture m_fx;
};

// A failed check here leaves init() early, and Qt Test then skips the test function, so the tests
// can use m_menu and its view without checking them again.
void TestSettingsMenu::init()
{
    QVERIFY(m_fx.setUp());
    // The cache is shared by the whole process. The QR code test counts requests to the server,
    // and a picture kept from an earlier test would upset that count.
    ImageCacheQueue::sharedCache().resetForTests();
    // Reports success without opening anything, so no test starts a real browser. rating()
    // replaces this handler with one that records the address.
    UrlOpener::setHandler([](const QUrl&) { return true; });
    m_menu = m_fx.push<SettingViewController>();
    QVERIFY(m_menu->settingView());
}

// Downloads have to end before the fixture goes, because they may still be talking to its server.
// The wait gives them up to 20 seconds.
void TestSettingsMenu::cleanup()
{
    QVERIFY(AsyncImageDownloader::sharedImageDownloader().waitForDone(20000));
    // The handler set in rating() refers to a list local to that function, which is gone by now,
    // so it must not stay installed.
    UrlOpener::setHandler({});
    m_fx.tearDown();
}

// Titles and icons are two parallel lists matched by index, so a row added to one needs its
// partner at the same place in the other. The loop then checks that the cells built by the table
// agree with the title list.
void TestSettingsMenu::rowsInOrder()
{
    SettingView* menu = m_menu->settingView();
    QCOMPARE(menu->titleArray(),
             (QStringList{u"收款账户管理"_s, u"分享给好友"_s, u"去评分"_s, u"常见问题"_s, u"意见反馈"_s, u"关于"_s}));
    QCOMPARE(menu->iconArray(), (QStringList{u"setting_icon_receipt.png"_s, u"setting_icon_share.png"_s,
                                             u"setting_icon_like.png"_s, u"setting_icon_faq.png"_s,
                                             u"setting_icon_feedback.png"_s, u"setting_icon_about.png"_s}));
    UITableView* table = menu->tableView();
    QCOMPARE(table->numberOfRowsInSection(0), 6);
    for (int row = 0; row < 6; ++row) {
        // Row heights are fixed at 45, unlike the description row of the about page, which grows
        // with its text.
        QCOMPARE(table->rectForRowAtIndexPath({0, row}).height(), 45);
        UITableViewCell* cell = table->cellForRowAtIndexPath({0, row});
        QCOMPARE(cell->findChild<QLabel*>(u"settingTitle"_s)->text(), menu->titleArray().at(row));
        QVERIFY(!cell->selectedBackgroundImage().isNull());
    }
}

// The receiving-account and rating rows are left out: the first may need a server query before it
// opens anything, and the second opens an address instead of a screen. Both have tests of their
// own.
void TestSettingsMenu::rowsOpenTheirScreens_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("title");
    QTest::newRow("share") << int(SettingViewController::ShareRow) << u"ShareViewController"_s << u"分享给好友"_s;
    QTest::newRow("faq") << int(SettingViewController::FaqRow) << u"ZQFAQViewControl"_s << u"常见问题"_s;
    QTest::newRow("feedback") << int(SettingViewController::FeedbackRow) << u"FeedbackViewController"_s << u"意见反馈"_s;
    QTest::newRow("about") << int(SettingViewController::AboutRow) << u"AboutViewController"_s << u"关于"_s;
}

void TestSettingsMenu::rowsOpenTheirScreens()
{
    QFETCH(int, row);
    QFETCH(QString, screen);
    QFETCH(QString, title);
    // Goes through the table's selection instead of gotoViewWithIndex, so the link from row to
    // action is tested as well.
    m_menu->settingView()->tableView()->selectRowAtIndexPath({0, row});
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the whole wait.
    QVERIFY(m_fx.waitForModalTop(screen.toLatin1().constData()));
    UIViewController* shown = m_fx.modalTop();
    QCOMPARE(shown->title(), title);
    // Each in a navigation stack of its own, closed again by its back button.
    QCOMPARE(shown->navigationController()->viewControllers().size(), 1);
    // The row must not stay highlighted behind the opened screen. After the return to the menu it
    // can then be chosen again like any other row.
    QVERIFY(!m_menu->settingView()->tableView()->indexPathForSelectedRow());
    auto* back = qobject_cast<UIButton*>(shown->leftBarButtonItem());
    QVERIFY(back);
    QCOMPARE(back->title(), u"返回"_s);
    QCOMPARE(back->size(), QSize(52, 31));
    back->click();
    // Closing may take a few turns of the event loop, so the test waits for the list of modals to
    // empty instead of checking it at once.
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modals().isEmpty(); }, 5000));
}

// Covers the short path. With one account already parsed into the shared payee data, the menu goes
// straight to account management and sends no query.
void TestSettingsMenu::knownAccountOpensManagementWithoutRequest()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount + "<recordNum>1</recordNum>"));
    m_menu->gotoViewWithIndex(SettingViewController::ReceiveAccountRow);
    QVERIFY(m_fx.waitForModalTop("AccountManagerViewController"));
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType(), 1);
    // A request sent by mistake would reach the server a little later than the screen appears, so
    // the count is taken after a short pause.
    QTest::qWait(100);
    QCOMPARE(m_fx.count(u"qryReceiveAccount"_s), 0);
}

// The four ways the query can end. One record leads to management and zero records to setup. A
// refusal with code 301 gives one alert and no screen, and a dead connection gives neither. In the
// last row the code is unused, because the server is stopped before the request is made.
void TestSettingsMenu::receivingAccountQuery_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("alerts");
    QTest::newRow("registered") << kAccount + "<recordNum>1</recordNum>" << QByteArray("000") << false
                                << u"AccountManagerViewController"_s << 0;
    QTest::newRow("none yet") << QByteArray("<recordNum>0</recordNum>") << QByteArray("000") << false
                              << u"PayeeSettingViewController"_s << 0;
    QTest::newRow("refused") << QByteArray() << QByteArray("301") << false << QString() << 1;
    QTest::newRow("network failed") << QByteArray() << QByteArray("000") << true << QString() << 0;
}

// Covers the long path, where no account is known and the menu has to ask the server first. It
// follows the query from the progress message through the request to the screen or alert at the
// end.
void TestSettingsMenu::receivingAccountQuery()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, code);
    QFETCH(bool, serverDown);
    QFETCH(QString, opened);
    QFETCH(int, alerts);
    m_fx.reply(u"qryReceiveAccount"_s, body, code, 200);
    if (serverDown)
        m_fx.server()->stop();
    m_menu->gotoViewWithIndex(SettingViewController::ReceiveAccountRow);
    QWidget* screen = m_fx.window()->screen();
    // A stopped server records no request, so the checks on the request apply just to the other
    // rows.
    if (!serverDown) {
        // Read before the event loop runs again, so the progress message has to be put up within
        // the call itself, not when the request goes out.
        QCOMPARE(ReceiveFixture::messages(screen), QStringList{ZQLocalizedString(u"网络连接中"_s)});
        QVERIFY(m_fx.waitForRequests(u"qryReceiveAccount"_s, 1));
        const QString sent = m_fx.bodies(u"qryReceiveAccount"_s).first();
        QVERIFY(sent.startsWith(u"&channelType=8&timeStamp="_s));
        // The list comparison fixes the order of the parameters as well as their names, so a
        // reordered or additional field fails here.
        QCOMPARE(ReceiveFixture::names(sent), (QStringList{u"channelType"_s, u"timeStamp"_s, u"signData"_s, u"deviceID"_s}));
    }
    QVERIFY(ReceiveFixture::waitIdle());
    // The progress message has to go away however the query ends, including on refusal and on a
    // failed connection.
    QVERIFY(QTest::qWaitFor([&] { return ReceiveFixture::messages(screen).isEmpty(); }, 5000));
    if (opened.isEmpty()) {
        // Gives a screen opened by mistake time to appear before the test concludes that there is
        // none.
        QTest::qWait(100);
        QVERIFY(m_fx.modals().isEmpty());
    } else {
        QVERIFY(m_fx.waitForModalTop(opened.toLatin1().constData()));
        // The account type is 1 on both paths, also when the server knows no account and setup
        // opens.
        QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountType(), 1);
    }
    QCOMPARE(m_fx.alerts().size(), alerts);
    if (alerts)
        QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 301"_s);
}

// Puts a second screen on the presented stack first, so the notification has to close the whole
// stack and not merely step back one screen.
void TestSettingsMenu::accountChangeClosesTheWholeFlow()
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(kAccount + "<recordNum>1</recordNum>"));
    m_menu->gotoViewWithIndex(SettingViewController::ReceiveAccountRow);
    QVERIFY(m_fx.waitForModalTop("AccountManagerViewController"));
    m_fx.modalTop()->navigationController()->pushViewController(new PayeeSettingDetailViewController, false);
    QVERIFY(m_fx.waitForModalTop("PayeeSettingDetailViewController"));
    NotificationCenter::defaultCenter().postNotification(u"Login_Alert_Bank_Account_Success"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modals().isEmpty(); }, 5000));
    // With nothing presented the notice changes nothing.
    NotificationCenter::defaultCenter().postNotification(u"Login_Alert_Bank_Account_Success"_s);
    QCOMPARE(m_fx.nav()->topViewController(), m_menu);
}

// A missing configuration and a missing address are different cases. Without any configuration the
// row falls back to a fixed store address. With a configuration whose entry is empty or absent it
// opens nothing, and an address with the file scheme is refused.
void TestSettingsMenu::rating_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QByteArray>("application");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("configured") << true << QByteArray("<IOS_appSuggestUrl>https://bank.example/rate</IOS_appSuggestUrl>")
                                << QStringList{u"https://bank.example/rate"_s};
    QTest::newRow("empty address") << true << QByteArray("<IOS_appSuggestUrl></IOS_appSuggestUrl>") << QStringList();
    QTest::newRow("no entry") << true << QByteArray("<ClientTimeOut>120</ClientTimeOut>") << QStringList();
    QTest::newRow("no configuration") << false << QByteArray() << QStringList{u"https://store.example/review"_s};
    QTest::newRow("not a web address") << true << QByteArray("<IOS_appSuggestUrl>file:///bin/sh</IOS_appSuggestUrl>")
                                       << QStringList();
}

void TestSettingsMenu::rating()
{
    QFETCH(bool, configured);
    QFETCH(QByteArray, application);
    QFETCH(QStringList, opened);
    if (configured)
        storeConfig(application);
    QStringList launched;
    // Collects each address in place of opening it. Returning true tells the caller that the
    // launch worked.
    UrlOpener::setHandler([&launched](const QUrl& url) {
        launched << url.toString();
        return true;
    });
    m_menu->settingView()->tableView()->selectRowAtIndexPath({0, SettingViewController::RatingRow});
    // Compared right after the selection, so the address must be opened within the tap, without
    // waiting for the event loop.
    QCOMPARE(launched, opened);
    QTest::qWait(50);
    QVERIFY(m_fx.modals().isEmpty());
}

// Unlike rating, sharing has no fallback address: with no entry or no configuration the download
// address is empty, and so is the copied text.
void TestSettingsMenu::shareCopiesTheDownloadAddress_data()
{
    QTest::addColumn<QByteArray>("application");
    QTest::addColumn<QString>("copied");
    QTest::newRow("configured") << QByteArray("<IOS_appUpdataUrl>https://bank.example/get</IOS_appUpdataUrl>")
                                << u"https://bank.example/get"_s;
    QTest::newRow("no address") << QByteArray("<ClientTimeOut>120</ClientTimeOut>") << QString();
    QTest::newRow("no configuration") << QByteArray() << QString();
}

void TestSettingsMenu::shareCopiesTheDownloadAddress()
{
    QFETCH(QByteArray, application);
    QFETCH(QString, copied);
    // An empty value stands for no configuration at all, so nothing is stored for that row.
    if (!application.isEmpty())
        storeConfig(application);
    // Fills the clipboard with other text first. In the rows that expect an empty string, the
    // final comparison then proves that the button really replaced the contents.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    auto* share = new ShareViewController;
    m_menu->presentViewController(new UINavigationController(share), false);
    ShareView* view = share->shareView();
    QVERIFY(view);
    QCOMPARE(view->downloadUrl(), copied);
    view->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(ReceiveFixture::messages(view), QStringList{u"下载地址复制成功!"_s});
    QCOMPARE(view->copyButton()->title(), u"复制下载地址"_s);
}

// Shows that the picture is fetched once and then reused. The first opening makes one request to
// the fixture's server, and the second must show the picture with the count still at 1.
void TestSettingsMenu::shareShowsTheQRCodeByAddress()
{
    m_fx.server()->route("/pictures/qrcode.png", FixtureServer::Reply::make(200, png(Qt::black), "image/png"));
    // The address is built from the running server's base address and stored before the screen
    // exists, so the share page finds it when it opens.
    storeConfig("<IOS_QRCodeImageUrl>" + m_fx.server()->baseUrl().toUtf8() + "/pictures/qrcode.png</IOS_QRCodeImageUrl>");
    auto* share = new ShareViewController;
    m_menu->presentViewController(new UINavigationController(share), false);
    UIImageView* qr = share->shareView()->qrCodeImageView();
    // Checked before the picture is waited for, so the frame has its size of 120 whether or not
    // anything has loaded.
    QCOMPARE(qr->size(), QSize(120, 120));
    QVERIFY(QTest::qWaitFor([&] { return !qr->image().isNull(); }, 10000));
    // The view keeps the picture in its own size and does not store a copy scaled to 120.
    QCOMPARE(qr->image().size(), QSize(40, 40));
    QCOMPARE(m_fx.server()->requestCount("/pictures/qrcode.png"), 1);

    // A later opening takes it from the cache; a view gone before its picture arrives is left alone.
    auto* again = new ShareViewController;
    m_menu->dismissViewControllerAnimated(false);
    m_menu->presentViewController(new UINavigationController(again), false);
    QVERIFY(QTest::qWaitFor([&] { return !again->shareView()->qrCodeImageView()->image().isNull(); }, 10000));
    QCOMPARE(m_fx.server()->requestCount("/pictures/qrcode.png"), 1);
}

// Name and version are process-wide application properties. They are set before the screen is
// built, so the cells cannot pick up older values.
void TestSettingsMenu::aboutShowsNameAndVersion()
{
    QCoreApplication::setApplicationVersion(u"9.8.7"_s);
    QGuiApplication::setApplicationDisplayName(u"Norvane快付"_s);
    auto* about = new AboutViewController;
    m_menu->presentViewController(new UINavigationController(about), false);
    AboutView* view = about->aboutView();
    QVERIFY(view);
    UITableView* table = view->tableView();
    // Section 0 holds the description row, and section 1 holds the display name in row 0 and the
    // version in row 1.
    QCOMPARE(table->numberOfSections(), 2);
    QCOMPARE(table->numberOfRowsInSection(1), 2);
    QCOMPARE(table->rectForRowAtIndexPath({1, 0}).height(), 50);
    QCOMPARE(table->cellForRowAtIndexPath({1, 1})->findChild<QLabel*>(u"versionLabel"_s)->text(), u"9.8.7"_s);
    QCOMPARE(table->cellForRowAtIndexPath({1, 0})->findChild<QLabel*>(u"displayNameLabel"_s)->text(), u"Norvane快付"_s);
    QLabel* description = table->cellForRowAtIndexPath({0, 0})->findChild<QLabel*>(u"descriptionLabel"_s);
    QCOMPARE(description->text(), view->descriptionText());
    // The row grows with the wrapped text: more than one line of 12-point text, plus 182.
    const int height = table->rectForRowAtIndexPath({0, 0}).height();
    QCOMPARE(height, view->descriptionRowHeight());
    // The limit is two line heights on top of the fixed 182. With a line height of 15, for
    // example, the row must be taller than 212.
    QVERIFY2(height > 182 + 2 * QFontMetrics(description->font()).height(), qPrintable(QString::number(height)));
    // The label gets exactly what the fixed part leaves over: in a row 242 high it would be 60
    // high. Changing the fixed part of the layout means changing 182 here too.
    QCOMPARE(description->height() + 182, height);
}

QTEST_MAIN(TestSettingsMenu)
#include "tst_settingsmenu.moc"
