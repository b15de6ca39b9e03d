// Registering, choosing and managing the receiving account against a local
// server: the request bodies in their order, validation, the cached lists,
// the own-account choice and typed number, and where each path leads.

#include "receivefixture.h"

#include "core/common/localization.h"
#include "platform/automation/automationwidgets.h"
#include "platform/ui/modalpresenter.h"
#include "platform/ui/uibutton.h"
#include "screens/receive/manage/accountmanagerview.h"
#include "screens/receive/manage/accountmanagerviewcontroller.h"
#include "screens/receive/setup/payeesettingdetailview.h"
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"
#include "screens/receive/setup/payeesettinginputaccountview.h"
#include "screens/receive/setup/payeesettinginputaccountviewcontroller.h"
#include "screens/receive/setup/payeesettingselectaccounttableviewcell.h"
#include "screens/receive/setup/payeesettingselectaccountview.h"
#include "screens/receive/setup/payeesettingselectaccountviewcontroller.h"
#include "screens/receive/setup/payeesettingview.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqcolorfield.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqtoolbar.h"
#include "widgets/zqwheelview.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// Order and names both matter here. The tests expect bankName=Norvane银行 to go out with
// bankCode=NV1, the code of the earlier, longer entry, and not with NV, whose name matches
// exactly. Reordering these two elements changes what the lookup by prefix has to prove.
const QByteArray kBanks = "<bankList>"
                          "<Element><bankCode>HX</bankCode><bankName>海西银行</bankName></Element>"
                          "<Element><bankCode>NV1</bankCode><bankName>Norvane银行(总行)</bankName></Element>"
                          "<Element><bankCode>NV</bankCode><bankName>Norvane银行</bankName></Element>"
                          "<Element><bankCode>EB</bankCode><bankName>东岸银行</bankName></Element>"
                          "</bankList>";
// The first account has an alias and the second carries "---", which the list shows as [未命名]. Both
// start with 6222, so their masked forms differ only in the last four digits: 6222****2233 and
// 6222****5566.
const QByteArray kOwnAccounts = "<accList>"
                                "<Element><accountNum>6222020200112233</accountNum><alias>工资卡</alias></Element>"
                                "<Element><accountNum>6222020200445566</accountNum><alias>---</alias></Element>"
                                "</accList>";

// Puts both answers in the global store under the keys the form looks up, so opening it sends no
// list request. With false the account key still gets an answer, an empty accList, which gives a
// test a user without own accounts rather than a list still to be fetched.
void cacheLists(bool withOwnAccounts)
{
    QVariantMap& store = GlobalDataManager::sharedDataManager().dataDic();
    store.insert(kGlobalDataManager_QryBankList, QVariant::fromValue(ReceiveFixture::answer(kBanks)));
    store.insert(kGlobalDataManager_Payee_QryPayerAccountList,
                 QVariant::fromValue(ReceiveFixture::answer(withOwnAccounts ? kOwnAccounts : "<accList/>")));
}

// Logged-in state takes two entries: the success flag and a user info answer holding the name. An
// empty storedName is a valid case: the user counts as logged in, but the name field stays empty
// and editable. Tests call this before the form opens.
void login(const QByteArray& storedName)
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
    GlobalDataManager::sharedDataManager().dataDic().insert(
        kGlobalDataManager_UserInfo,
        QVariant::fromValue(ReceiveFixture::answer("<username>" + storedName + "</username>")));
}

// Feeds a server-style answer through the manager's own parser, so the current account is set the
// way a reply would set it. The name is fixed as the masked "*四". In management, seqId is the
// value that must come back as accountSeqID in modify and delete bodies.
void setAccount(const QByteArray& seqId, const QByteArray& bank, const QByteArray& number = "***2233")
{
    PayeeDataManager::sharedPayeeDataManager().parserPayeeData(ReceiveFixture::answer(
        "<accountSeqID>" + seqId + "</accountSeqID><accountOpenBankName>" + bank
        + "</accountOpenBankName><accountNo>" + number + "</accountNo><accountName>*四</accountName><recordNum>1</recordNum>"));
}

// The pairs of a body after its signed prefix.
QStringList tail(const QString& body)
{
    QStringList out;
    const QList<RequestBody::Pair> pairs = RequestBody::parse(body);
    // Pairs 0 to 3 are channelType, timeStamp, signData and deviceID, whose values are not
    // compared as fixed text. A body of nine pairs therefore yields five "name=value" strings, and
    // one of four pairs or fewer yields an empty list.
    for (qsizetype i = 4; i < pairs.size(); ++i)
        out << pairs.at(i).first + u'=' + pairs.at(i).second;
    return out;
}

// Drives the picker as a user would: select the bank row, turn the wheel, confirm. The bank is
// named by its display text, so it must be spelled exactly as in the picker's data.
void chooseBank(PayeeSettingDetailView* form, const QString& bank)
{
    form->tableView()->selectRowAtIndexPath({0, PayeeSettingDetailView::BankRow});
    ZQPickerView* picker = form->bankPicker();
    QVERIFY(picker);
    // An unknown bank gives -1, and the check below stops before that value is sent to the wheel
    // as a row.
    const int row = int(picker->dataArray().indexOf(bank));
    QVERIFY(row >= 0);
    // The signal stands in for a scroll gesture. It has to come before the confirm click, which
    // closes the choice with the row reported last.
    Q_EMIT picker->wheel()->rowSelected(row);
    picker->toolbar()->confirmButton()->click();
}
} // namespace

// QtTest runs init and cleanup around each data row as well as each plain test, so every row sets
// up its own lists, login, path type and account. The path type is 0 for receiving and 1 for
// account management.
class TestPayeeSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    // A failed check in init makes QtTest skip the test function, so no test body runs on a
    // half-built fixture.
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void emptyStateTitleByPath_data();
    void emptyStateTitleByPath();
    void formBody_data();
    void formBody();
    void validation_data();
    void validation();
    void listsComeFromTheStoreOrTheServer_data();
    void listsComeFromTheStoreOrTheServer();
    void storedNameLocksTheNameField_data();
    void storedNameLocksTheNameField();
    void switchingTheBankSwitchesRowTwo();
    void addOnTheReceivePathLeadsToTheShakeScreen();
    void modifyClosesTheManagementFlow();
    void refusedSaveKeepsTheForm();
    void ownAccountChoiceReturnsToTheForm();
    void ownAccountList_data();
    void ownAccountList();
    void typedNumberRegistersTheOwnBank_data();
    void typedNumberRegistersTheOwnBank();
    void typedNumberOnTheReceivePathEndsOnTheShakeScreen();
    void deleteAsksFirst_data();
    void deleteAsksFirst();

private:
    PayeeSettingDetailView* openForm();
    ReceiveFixture m_fx;
};

// Pushes the form onto the fixture's navigation stack and returns its view. Callers first prepare
// the store, the login, the path type and the current account, because the form takes its starting
// bank, name and account row from them.
PayeeSettingDetailView* TestPayeeSetup::openForm()
{
    return m_fx.push<PayeeSettingDetailViewController>()->detailView();
}

void TestPayeeSetup::emptyStateTitleByPath_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("receive path") << 0 << u"收款"_s;
    QTest::newRow("account management") << 1 << u"收款账户管理"_s;
}

void TestPayeeSetup::emptyStateTitleByPath()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    cacheLists(false);
    // Set before the controller is created, since the title expected below depends on this type
    // alone.
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountType(type);
    auto* empty = new PayeeSettingViewController;
    // The two paths are hosted differently: management is presented modally in a navigation
    // controller of its own, while the receive path is pushed onto the existing stack. Leaving the
    // screen differs accordingly.
    if (type == 1)
        m_fx.root()->presentViewController(new UINavigationController(empty), false);
    else
        m_fx.nav()->pushViewController(empty, false);
    QCOMPARE(empty->title(), title);
    QVERIFY(empty->view()->findChild<QLabel*>(u"m_pTipsLabel"_s)->text() == u"您还未设置收款账户"_s);
    empty->payeeSettingView()->addButton()->click();
    // Asks the empty screen's own navigation controller, not the fixture's, because in management
    // the form is pushed inside the modal stack.
    QVERIFY(qobject_cast<PayeeSettingDetailViewController*>(empty->navigationController()->topViewController()));
    if (type == 1) {
        empty->backButtonEvents();
        // Dismissal may take some time, so the check polls for up to three seconds instead of
        // reading the state once.
        QVERIFY(QTest::qWaitFor([this] { return !m_fx.root()->presentedViewController(); }, 3000));
    }
}

void TestPayeeSetup::formBody_data()
{
    // Empty columns mean "leave it alone": no accountBank means no registered account, no bank
    // keeps the form's preset one, and no typed text sends the chosen own account. The expected
    // list starts after the four prefix pairs.
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("accountBank");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // The number is typed with spaces and must be sent without them: "6222 0000 1111 2222" becomes
    // 6222000011112222.
    QTest::newRow("add, own bank typed, code found by prefix")
        << false << 0 << QByteArray() << QString() << u"6222 0000 1111 2222"_s
        << QStringList{u"bankCode=NV1"_s, u"bankName=Norvane银行"_s, u"accountName=张三"_s,
                       u"accountNum=6222000011112222"_s, u"flag=0"_s};
    QTest::newRow("add, other bank")
        << false << 0 << QByteArray() << u"东岸银行"_s << u"12345"_s
        << QStringList{u"bankCode=EB"_s, u"bankName=东岸银行"_s, u"accountName=张三"_s, u"accountNum=12345"_s,
                       u"flag=0"_s};
    // No bank is chosen in this row, so EB can only come from the registered account's bank name.
    // A modify differs from an add in flag=1 and in the accountSeqID that follows it.
    QTest::newRow("modify keeps the registered bank")
        << false << 1 << QByteArray("东岸银行") << QString() << u"998877"_s
        << QStringList{u"bankCode=EB"_s, u"bankName=东岸银行"_s, u"accountName=张三"_s, u"accountNum=998877"_s,
                       u"flag=1"_s, u"accountSeqID=RA7"_s};
    // The management type alone does not make a modify. Without a current account the body carries
    // flag=0 and no accountSeqID.
    QTest::newRow("management without an account adds")
        << false << 1 << QByteArray() << QString() << u"55"_s
        << QStringList{u"bankCode=NV1"_s, u"bankName=Norvane银行"_s, u"accountName=张三"_s, u"accountNum=55"_s,
                       u"flag=0"_s};
    // Nothing is typed, so the number is that of the first cached account, sent in full although
    // the form shows it masked. The name comes from the login.
    QTest::newRow("logged in, own account")
        << true << 0 << QByteArray() << QString() << QString()
        << QStringList{u"bankCode=NV1"_s, u"bankName=Norvane银行"_s, u"accountName=张三"_s,
                       u"accountNum=6222020200112233"_s, u"flag=0"_s};
    QTest::newRow("logged in, other bank typed")
        << true << 0 << QByteArray() << u"海西银行"_s << u"7777"_s
        << QStringList{u"bankCode=HX"_s, u"bankName=海西银行"_s, u"accountName=张三"_s, u"accountNum=7777"_s,
                       u"flag=0"_s};
}

void TestPayeeSetup::formBody()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, type);
    QFETCH(QByteArray, accountBank);
    QFETCH(QString, bank);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    cacheLists(true);
    if (loggedIn)
        login("张三");
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountType(type);
    if (!accountBank.isEmpty())
        setAccount("RA7", accountBank);
    PayeeSettingDetailView* form = openForm();
    // The bank is chosen before any number is typed. For a logged-in user with the own bank preset
    // there is no number field until another bank has been picked.
    if (!bank.isEmpty())
        chooseBank(form, bank);
    // When logged in, the stored name already fills the field and locks it, so only the logged-out
    // rows type one.
    if (!loggedIn)
        AutomationWidgets::typeInto(form->nameTextField(), u"张三"_s);
    if (!typed.isEmpty()) {
        QVERIFY(form->accountField());
        AutomationWidgets::typeInto(form->accountField(), typed);
    }
    form->clickSureButton();
    QVERIFY(m_fx.waitForRequests(u"addOrModifyOrDeleteReceiveAccount"_s, 1));
    const QString body = m_fx.bodies(u"addOrModifyOrDeleteReceiveAccount"_s).first();
    QVERIFY(body.startsWith(u"&channelType=8&timeStamp="_s));
    // The prefix is compared by name and order only; the values of the time stamp and signature
    // are left out of the comparison.
    QCOMPARE(ReceiveFixture::names(body).mid(0, 4),
             (QStringList{u"channelType"_s, u"timeStamp"_s, u"signData"_s, u"deviceID"_s}));
    // Comparing whole lists pins the order and the number of pairs as well as their values, so an
    // extra or moved field fails the row.
    QCOMPARE(tail(body), expected);
}

// An empty message column means the form must accept the input and send it. Any other text is the
// one message the form must show while sending nothing.
void TestPayeeSetup::validation_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("ownAccounts");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << false << false << QString() << QString() << u"123"_s << u"请输入姓名"_s;
    // Two spaces count as no name, so testing the field for emptiness alone would not satisfy this
    // row.
    QTest::newRow("blank name") << false << false << QString() << u"  "_s << u"123"_s << u"请输入姓名"_s;
    QTest::newRow("no number") << false << false << QString() << u"张三"_s << QString() << u"请输入银行账号"_s;
    QTest::newRow("complete") << false << false << QString() << u"张三"_s << u"123"_s << QString();
    QTest::newRow("logged in, other bank, no number")
        << true << true << u"东岸银行"_s << QString() << QString() << u"请输入银行账号"_s;
    // The login in this test stores an empty name and none is typed, yet the request must go out:
    // only the number is checked for a logged-in user.
    QTest::newRow("logged in, other bank, name not checked")
        << true << true << u"东岸银行"_s << QString() << u"9"_s << QString();
    QTest::newRow("logged in, own account") << true << true << QString() << QString() << QString() << QString();
    // The own bank is preset but the cached account list is empty, so there is no number to send.
    // The form answers with the same message as for an empty number field.
    QTest::newRow("logged in, no own account to send")
        << true << false << QString() << QString() << QString() << u"请输入银行账号"_s;
}

void TestPayeeSetup::validation()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, ownAccounts);
    QFETCH(QString, bank);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, message);
    cacheLists(ownAccounts);
    // The empty stored name is deliberate: with a real one, the rows could not show that the name
    // check is skipped after login.
    if (loggedIn)
        login("");
    PayeeSettingDetailView* form = openForm();
    if (!bank.isEmpty())
        chooseBank(form, bank);
    if (!name.isEmpty())
        AutomationWidgets::typeInto(form->nameTextField(), name);
    if (!number.isEmpty())
        AutomationWidgets::typeInto(form->accountField(), number);
    form->sureButton()->click();
    if (message.isEmpty()) {
        QVERIFY(m_fx.waitForRequests(u"addOrModifyOrDeleteReceiveAccount"_s, 1));
        QVERIFY(ReceiveFixture::messages(form).isEmpty());
    } else {
        QCOMPARE(ReceiveFixture::messages(form), QStringList{message});
        // Proving that nothing was sent needs some time to pass; a request started by the click
        // gets 100 ms to arrive before the count is taken.
        QTest::qWait(100);
        QCOMPARE(m_fx.count(u"addOrModifyOrDeleteReceiveAccount"_s), 0);
    }
}

// Being cached without a login has no row. The three rows cover no request at all, both requests,
// and the bank list alone.
void TestPayeeSetup::listsComeFromTheStoreOrTheServer_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("both cached") << true << true;
    QTest::newRow("asked, logged in") << false << true;
    QTest::newRow("asked, not logged in") << false << false;
}

void TestPayeeSetup::listsComeFromTheStoreOrTheServer()
{
    QFETCH(bool, cached);
    QFETCH(bool, loggedIn);
    if (cached)
        cacheLists(true);
    if (loggedIn)
        login("");
    // The replies are registered before the form opens, because opening it is what sends the list
    // requests.
    m_fx.reply(u"qryBankList"_s, kBanks);
    m_fx.reply(u"qryPayerAccountList"_s, kOwnAccounts);
    PayeeSettingDetailView* form = openForm();
    QVERIFY(ReceiveFixture::waitIdle());
    // The extra 50 ms after the idle wait lets a late or repeated request show up, which matters
    // most for the rows expecting a count of zero.
    QTest::qWait(50);
    const int expectedBanks = cached ? 0 : 1;
    // The condition groups as (cached || !loggedIn) ? 0 : 1. Not cached and logged in gives 1; not
    // cached and logged out gives 0, since own accounts are asked for only after a login.
    const int expectedAccounts = cached || !loggedIn ? 0 : 1;
    QCOMPARE(m_fx.count(u"qryBankList"_s), expectedBanks);
    QCOMPARE(m_fx.count(u"qryPayerAccountList"_s), expectedAccounts);
    if (expectedBanks)
        QVERIFY(m_fx.bodies(u"qryBankList"_s).first().startsWith(u"&channelType=8&timeStamp="_s));
    if (expectedAccounts) {
        const QString body = m_fx.bodies(u"qryPayerAccountList"_s).first();
        // Unlike the bank list request, this body has no time stamp and no signature: just the
        // channel and the device.
        QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"deviceID"_s}));
        QVERIFY(body.startsWith(u"&channelType=8&deviceID="_s));
    }
    // The answers are kept for the next opening and fill the lists.
    QVERIFY(!GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_QryBankList).isNone());
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().bankList().size(), 4);
    if (loggedIn) {
        QCOMPARE(PayeeDataManager::sharedPayeeDataManager().payeeList().size(), 2);
        // The label joins the alias in brackets with the first and last four digits:
        // 6222020200112233 becomes 6222****2233. The first account is the default choice.
        QCOMPARE(form->accountLabel()->text(), u"[工资卡]6222****2233"_s);
    }
    QVERIFY(ReceiveFixture::messages(form->parentWidget()).isEmpty());
}

void TestPayeeSetup::storedNameLocksTheNameField_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("locked");
    QTest::newRow("name known") << QByteArray("李四") << true;
    QTest::newRow("name empty") << QByteArray() << false;
}

// A known name is shown and made read-only. An empty one must leave the field writable, or a
// logged-in user without a stored name could not enter one.
void TestPayeeSetup::storedNameLocksTheNameField()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, locked);
    cacheLists(true);
    login(stored);
    PayeeSettingDetailView* form = openForm();
    QCOMPARE(form->nameTextField()->isReadOnly(), locked);
    QCOMPARE(form->nameTextField()->text(), QString::fromUtf8(stored));
}

void TestPayeeSetup::switchingTheBankSwitchesRowTwo()
{
    cacheLists(true);
    login("李四");
    PayeeSettingDetailView* form = openForm();
    QVERIFY(form->showsOwnAccount());
    QVERIFY(form->accountLabel() && form->accountLabel()->isVisible());
    // The number field does not exist yet, rather than being hidden. Code that reaches for
    // accountField() must allow for null while only the own account has been shown.
    QVERIFY(!form->accountField());

    chooseBank(form, u"东岸银行"_s);
    QCOMPARE(form->bankLabel()->text(), u"东岸银行"_s);
    QVERIFY(form->accountField() && form->accountField()->isVisible());
    AutomationWidgets::typeInto(form->accountField(), u"12345"_s);
    // The displayed text is grouped in fours, so 12345 reads "1234 5". Use txString() for the
    // digits without spaces, as the last check here does.
    QCOMPARE(form->accountField()->text(), u"1234 5"_s);

    chooseBank(form, u"Norvane银行"_s);
    QVERIFY(form->accountLabel()->isVisible());
    // Going back to the own bank hides the field but does not destroy it, so the pointer is valid
    // here and can be read without a null check.
    QVERIFY(!form->accountField()->isVisible());
    // The number field is made once and keeps its digits.
    ZQColorField* field = form->accountField();
    chooseBank(form, u"海西银行"_s);
    QCOMPARE(form->accountField(), field);
    QCOMPARE(field->txString(), u"12345"_s);
}

void TestPayeeSetup::addOnTheReceivePathLeadsToTheShakeScreen()
{
    cacheLists(false);
    // The answer holds nothing but the new identifier. The other values of the current account
    // checked below must therefore come from what was typed and from the preset bank.
    m_fx.reply(u"addOrModifyOrDeleteReceiveAccount"_s, "<accountSeqID>RA1</accountSeqID>");
    auto* empty = new PayeeSettingViewController;
    m_fx.nav()->pushViewController(empty, false);
    empty->payeeSettingView()->addButton()->click();
    auto* formController = qobject_cast<PayeeSettingDetailViewController*>(m_fx.nav()->topViewController());
    QVERIFY(formController);
    QCOMPARE(formController->title(), u"添加收款账户"_s);
    PayeeSettingDetailView* form = formController->detailView();
    AutomationWidgets::typeInto(form->nameTextField(), u"欧阳明月"_s);
    AutomationWidgets::typeInto(form->accountField(), u"6222000011112222"_s);
    form->clickSureButton();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    ZQAlertView* alert = m_fx.alerts().first();
    QCOMPARE(alert->myMessage(), u"收款账户添加成功！"_s);
    QCOMPARE(alert->tag(), 17);

    // The manager returns its optional by reference, so it is checked for a value before the
    // members are read.
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    QVERIFY(current);
    QCOMPARE(current->accountSeqID(), u"RA1"_s);
    QCOMPARE(current->accountOpenBankName(), u"Norvane银行"_s);
    // Names are masked before being kept. A longer name keeps its first and last characters around
    // a single star, so the four characters 欧阳明月 give 欧*月, while the two-character 李四 gives *四 in
    // another test.
    QCOMPARE(current->accountName(), u"欧*月"_s);
    // The number is kept as three stars and the last four digits: 6222000011112222 becomes
    // ***2222.
    QCOMPARE(current->accountNo(), u"***2222"_s);
    QCOMPARE(current->recordNum(), u"1"_s);

    alert->button(0)->click();
    // Two controllers must remain, the root and the shake screen; the empty screen and the form
    // are removed from between them. Waiting for the animation to end as well keeps the checks
    // below off a stack still in motion.
    QVERIFY(QTest::qWaitFor([this] { return m_fx.nav()->viewControllers().size() == 2 && !m_fx.nav()->isAnimating(); },
                            3000));
    QCOMPARE(m_fx.nav()->viewControllers().first(), m_fx.root());
    QVERIFY(qobject_cast<PayeeShakeViewController*>(m_fx.nav()->topViewController()));
}

void TestPayeeSetup::modifyClosesTheManagementFlow()
{
    cacheLists(false);
    // The type and the account are both set before the form is created. Together they turn it into
    // a modify form, with its own title and the registered bank preset.
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountType(1);
    setAccount("RA7", "东岸银行");
    // No identifier in the answer: the old record stays.
    m_fx.reply(u"addOrModifyOrDeleteReceiveAccount"_s, QByteArray());
    int closed = 0;
    QObject observer;
    // The observer object ties the subscription to this test, and the counter shows how often the
    // notice is posted, not merely that it was.
    NotificationCenter::defaultCenter().addObserver(&observer, u"Login_Alert_Bank_Account_Success"_s,
                                                    [&closed](const Notification&) { ++closed; });
    auto* formController = new PayeeSettingDetailViewController;
    m_fx.root()->presentViewController(new UINavigationController(formController), false);
    QCOMPARE(formController->title(), u"修改收款账户"_s);
    QCOMPARE(formController->detailView()->selectBankName(), u"东岸银行"_s);
    AutomationWidgets::typeInto(formController->detailView()->nameTextField(), u"李四"_s);
    AutomationWidgets::typeInto(formController->detailView()->accountField(), u"1"_s);
    formController->detailView()->clickSureButton();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"收款账户修改成功！"_s);
    // The typed number is 1, yet the record still ends in 2233. Success is reported to the user,
    // but without a new identifier the typed values do not replace the stored account.
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData()->accountOpenBankName(), u"东岸银行"_s);
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData()->accountNo(), u"***2233"_s);
    m_fx.alerts().first()->button(0)->click();
    // Read straight after the click with no wait, so the notice has to be posted synchronously,
    // and exactly once.
    QCOMPARE(closed, 1);
}

void TestPayeeSetup::refusedSaveKeepsTheForm()
{
    cacheLists(false);
    // Status 999 makes the server refuse the request. Its message reaches the user in an alert,
    // not as an inline message on the form.
    m_fx.reply(u"addOrModifyOrDeleteReceiveAccount"_s, QByteArray(), "999");
    PayeeSettingDetailView* form = openForm();
    AutomationWidgets::typeInto(form->nameTextField(), u"张三"_s);
    AutomationWidgets::typeInto(form->accountField(), u"42"_s);
    form->clickSureButton();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"msg 999"_s);
    // A refusal must not leave a current account behind, and the typed values stay so the user can
    // correct them and send again.
    QVERIFY(!PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData());
    QCOMPARE(form->nameTextField()->text(), u"张三"_s);
    QCOMPARE(form->accountField()->txString(), u"42"_s);
    QVERIFY(ReceiveFixture::messages(form->parentWidget()).isEmpty());
}

void TestPayeeSetup::ownAccountChoiceReturnsToTheForm()
{
    cacheLists(true);
    login("李四");
    PayeeSettingDetailView* form = openForm();
    auto* formController = m_fx.nav()->topViewController();
    form->tableView()->selectRowAtIndexPath({0, PayeeSettingDetailView::AccountRow});
    auto* select = qobject_cast<PayeeSettingSelectAccountViewController*>(m_fx.nav()->topViewController());
    QVERIFY(select);
    // The form hands its current choice and the user's name to the list, which needs both: the
    // index to mark a row, the name to pass on to the number screen.
    QCOMPARE(select->cardIndex, 0);
    QCOMPARE(select->name, u"李四"_s);
    QCOMPARE(select->selectAccountView()->accountDataArray(),
             (QStringList{u"[工资卡]6222****2233"_s, u"[未命名]6222****5566"_s}));
    select->selectAccountView()->tableView()->selectRowAtIndexPath({0, 1});
    // Compares with the controller saved earlier, so the choice has to return to the same form and
    // not open a new one.
    QVERIFY(QTest::qWaitFor([&] { return m_fx.nav()->topViewController() == formController && !m_fx.nav()->isAnimating(); },
                            3000));
    QCOMPARE(form->selectAccountIndex(), 1);
    QCOMPARE(form->accountLabel()->text(), u"[未命名]6222****5566"_s);
    // The row index is what links the label to the account: index 1 shows 6222****5566 but sends
    // the full number 6222020200445566. Building the body here sends no request.
    QCOMPARE(ReceiveFixture::value(form->getSendBody(), u"accountNum"_s), u"6222020200445566"_s);
}

// A marked value of -1 means no row may be marked. It can never equal a row number, so the
// comparison in the test needs no special case.
void TestPayeeSetup::ownAccountList_data()
{
    QTest::addColumn<bool>("withAccounts");
    QTest::addColumn<int>("cardIndex");
    QTest::addColumn<int>("marked");
    QTest::newRow("first marked") << true << 0 << 0;
    QTest::newRow("index outside the list marks none") << true << 5 << -1;
    QTest::newRow("no accounts: only the input line") << false << 0 << -1;
}

void TestPayeeSetup::ownAccountList()
{
    QFETCH(bool, withAccounts);
    QFETCH(int, cardIndex);
    QFETCH(int, marked);
    cacheLists(withAccounts);
    login("李四");
    // The list screen is opened directly here, without the form whose opening fills the account
    // list elsewhere, so the cached answer is parsed by hand first.
    PayeeDataManager::sharedPayeeDataManager().parserPayeeAccountData(
        GlobalDataManager::sharedDataManager().treeForKey(kGlobalDataManager_Payee_QryPayerAccountList));
    auto* select = new PayeeSettingSelectAccountViewController;
    select->cardIndex = cardIndex;
    select->name = u"李四"_s;
    m_fx.nav()->pushViewController(select, false);
    UITableView* table = select->selectAccountView()->tableView();
    const int rows = table->numberOfRowsInSection(0);
    // There is one row per account plus a last row for typing a number: two accounts give 3 rows,
    // none gives 1.
    QCOMPARE(rows, withAccounts ? 3 : 1);
    // The loop stops before the last row, which is the input line and not an account. Without
    // accounts it does not run at all.
    for (int row = 0; row < rows - 1; ++row) {
        auto* cell = qobject_cast<PayeeSettingSelectAccountTableViewCell*>(table->cellForRowAtIndexPath({0, row}));
        QCOMPARE(cell->isMarked(), row == marked);
    }
    // The first and last rows are 50 high and those between them 44. With a single row, both
    // checks look at the same row.
    QCOMPARE(table->rectForRowAtIndexPath({0, 0}).height(), 50);
    QCOMPARE(table->rectForRowAtIndexPath({0, rows - 1}).height(), 50);
    if (rows == 3)
        QCOMPARE(table->rectForRowAtIndexPath({0, 1}).height(), 44);
    auto* last = qobject_cast<PayeeSettingSelectAccountTableViewCell*>(table->cellForRowAtIndexPath({0, rows - 1}));
    QCOMPARE(last->accountLabel()->text(), u"输入账号"_s);
    // The input line presents a modal navigation controller instead of returning to the form, and
    // the name travels along to the number screen.
    table->selectRowAtIndexPath({0, rows - 1});
    auto* presented = qobject_cast<UINavigationController*>(select->presentedViewController());
    QVERIFY(presented);
    auto* input = qobject_cast<PayeeSettingInputAccountViewController*>(presented->topViewController());
    QVERIFY(input);
    QCOMPARE(input->name, u"李四"_s);
}

void TestPayeeSetup::typedNumberRegistersTheOwnBank_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("flag");
    QTest::newRow("receive path") << 0 << u"Login_Add_Bank_Account_Success"_s << QStringList{u"flag=0"_s};
    QTest::newRow("management, modify") << 1 << u"Login_Alert_Bank_Account_Success"_s
                                        << QStringList{u"flag=1"_s, u"accountSeqID=RA7"_s};
}

void TestPayeeSetup::typedNumberRegistersTheOwnBank()
{
    QFETCH(int, type);
    QFETCH(QString, notice);
    QFETCH(QStringList, flag);
    cacheLists(false);
    // No form is opened in this test, so the bank list is loaded by hand. The number screen needs
    // it to find code NV1 for the own bank.
    PayeeDataManager::sharedPayeeDataManager().parserBankListData(ReceiveFixture::answer(kBanks));
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountType(type);
    // The registered bank differs from the own bank on purpose. The body and the new record below
    // must both name Norvane银行, showing that a typed number moves the account to the own bank.
    if (type == 1)
        setAccount("RA7", "东岸银行");
    m_fx.reply(u"addOrModifyOrDeleteReceiveAccount"_s, "<accountSeqID>RA8</accountSeqID>");
    int posted = 0;
    QObject observer;
    // The notice depends on the path: the add one for receiving, the modify one for management.
    // Subscribing to the expected name alone means the other notice leaves the counter at 0.
    NotificationCenter::defaultCenter().addObserver(&observer, notice, [&posted](const Notification&) { ++posted; });

    auto* input = new PayeeSettingInputAccountViewController;
    input->name = u"李四"_s;
    m_fx.root()->presentViewController(new UINavigationController(input), false);
    PayeeSettingInputAccountView* form = input->inputAccountView();
    // The first click comes before anything is typed and must only give the message. The same
    // screen is then filled in and used, so a failed check must not block the next attempt.
    form->sureButton()->click();
    QCOMPARE(ReceiveFixture::messages(form), QStringList{u"请输入银行账号"_s});
    AutomationWidgets::typeInto(form->accountField(), u"62220099"_s);
    form->accountField()->setFocus();
    // Confirming on the keyboard's toolbar has to submit the form just as the sure button does;
    // the field is given focus first, as it would have while typing.
    qobject_cast<ZQToolbar*>(form->accountField()->inputAccessoryView())->confirmButton()->click();
    QVERIFY(m_fx.waitForRequests(u"addOrModifyOrDeleteReceiveAccount"_s, 1));
    const QString body = m_fx.bodies(u"addOrModifyOrDeleteReceiveAccount"_s).first();
    QCOMPARE(tail(body), QStringList({u"bankCode=NV1"_s, u"bankName=Norvane银行"_s, u"accountName=李四"_s,
                                      u"accountNum=62220099"_s}) + flag);
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), type == 1 ? u"收款账户修改成功！"_s : u"收款账户添加成功！"_s);
    const std::optional<PayeeAccountData>& current = PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData();
    // This answer carries an identifier, so RA8 replaces the earlier record, together with the own
    // bank and the masked name and number.
    QCOMPARE(current->accountSeqID(), u"RA8"_s);
    QCOMPARE(current->accountOpenBankName(), u"Norvane银行"_s);
    QCOMPARE(current->accountName(), u"*四"_s);
    QCOMPARE(current->accountNo(), u"***0099"_s);
    m_fx.alerts().first()->button(0)->click();
    QCOMPARE(posted, 1);
    // On the receive path the confirmed alert must also close the modal number screen, which the
    // next test follows through to the end.
    if (type != 1)
        QVERIFY(QTest::qWaitFor([this] { return !m_fx.root()->presentedViewController(); }, 3000));
}

void TestPayeeSetup::typedNumberOnTheReceivePathEndsOnTheShakeScreen()
{
    cacheLists(false);
    login("李四");
    m_fx.reply(u"addOrModifyOrDeleteReceiveAccount"_s, "<accountSeqID>RA9</accountSeqID>");
    auto* empty = new PayeeSettingViewController;
    m_fx.nav()->pushViewController(empty, false);
    empty->payeeSettingView()->addButton()->click();
    auto* form = qobject_cast<PayeeSettingDetailViewController*>(m_fx.nav()->topViewController());
    QVERIFY(form);
    // No own account: the list offers only the typed number.
    form->detailView()->tableView()->selectRowAtIndexPath({0, PayeeSettingDetailView::AccountRow});
    auto* select = qobject_cast<PayeeSettingSelectAccountViewController*>(m_fx.nav()->topViewController());
    QVERIFY(select);
    // With no own accounts, row 0 is also the last row, so selecting it opens the number screen.
    select->selectAccountView()->tableView()->selectRowAtIndexPath({0, 0});
    auto* input = qobject_cast<PayeeSettingInputAccountViewController*>(
        qobject_cast<UINavigationController*>(select->presentedViewController())->topViewController());
    QVERIFY(input);
    AutomationWidgets::typeInto(input->inputAccountView()->accountField(), u"62220099"_s);
    input->inputAccountView()->sureButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    m_fx.alerts().first()->button(0)->click();
    QVERIFY(QTest::qWaitFor(
        [this] {
            // Two things unwind together: the stack goes from root, empty screen, form and list
            // down to two controllers, and the modal number screen is dismissed. Both animations
            // have to finish before the final state is read.
            return m_fx.nav()->viewControllers().size() == 2 && !m_fx.nav()->isAnimating()
                   && !m_fx.window()->modalPresenter()->isAnimating();
        },
        3000));
    QVERIFY(qobject_cast<PayeeShakeViewController*>(m_fx.nav()->topViewController()));
    QVERIFY(m_fx.window()->modalPresenter()->presentedControllers().isEmpty());
    QCOMPARE(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData()->accountSeqID(), u"RA9"_s);
}

// The button index picks the answer in the alert, 0 for 取消 and 1 for 确定. The expected request
// count also decides which half of the test runs.
void TestPayeeSetup::deleteAsksFirst_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("requests");
    QTest::newRow("取消") << 0 << 0;
    QTest::newRow("确定") << 1 << 1;
}

void TestPayeeSetup::deleteAsksFirst()
{
    QFETCH(int, button);
    QFETCH(int, requests);
    PayeeDataManager::sharedPayeeDataManager().setCurPayeeAccountType(1);
    setAccount("RA7", "东岸银行");
    auto* manager = new AccountManagerViewController;
    m_fx.root()->presentViewController(new UINavigationController(manager), false);
    AccountManagerView* view = manager->accountManagerView();
    // The three labels show the stored record as it is, already masked.
    QCOMPARE(view->findChild<QLabel*>(u"nameLabel"_s)->text(), u"*四"_s);
    QCOMPARE(view->findChild<QLabel*>(u"bankLabel"_s)->text(), u"东岸银行"_s);
    QCOMPARE(view->findChild<QLabel*>(u"accountLabel"_s)->text(), u"***2233"_s);
    QCOMPARE(view->deleteButton()->tag(), 4096);
    QCOMPARE(view->modifyButton()->tag(), 4097);

    view->deleteButton()->click();
    // The question appears during the click itself, so no wait is needed, and no request may go
    // out until it is answered.
    QCOMPARE(m_fx.alerts().size(), 1);
    QCOMPARE(m_fx.alerts().first()->myMessage(), ZQLocalizedString(u"账户管理删除账户"_s));
    m_fx.alerts().first()->button(button)->click();
    if (requests == 0) {
        // After a cancel, the short wait gives an unwanted request time to arrive; the account
        // must still be there afterwards.
        QTest::qWait(100);
        QCOMPARE(m_fx.count(u"addOrModifyOrDeleteReceiveAccount"_s), 0);
        QVERIFY(PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData());
        return;
    }
    QVERIFY(m_fx.waitForRequests(u"addOrModifyOrDeleteReceiveAccount"_s, 1));
    // A delete is sent to the same address as add and modify, told apart by flag=2. It names the
    // account by identifier only, with no bank, name or number.
    QCOMPARE(tail(m_fx.bodies(u"addOrModifyOrDeleteReceiveAccount"_s).first()),
             (QStringList{u"flag=2"_s, u"accountSeqID=RA7"_s}));
    // The wait ends on any alert, so the question must already be gone for first() to be the
    // result message.
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.alerts().isEmpty(); }, 5000));
    QCOMPARE(m_fx.alerts().first()->myMessage(), u"删除账户成功！"_s);
    m_fx.alerts().first()->button(0)->click();
    // By the time the result alert is confirmed the current account has been cleared. The
    // management screen closes after that, which is why only the last check polls.
    QVERIFY(!PayeeDataManager::sharedPayeeDataManager().curPayeeAccountData());
    QVERIFY(QTest::qWaitFor([this] { return !m_fx.root()->presentedViewController(); }, 3000));
}

// The test class with Q_OBJECT is defined in a .cpp, so its generated moc file has to be included
// after the class, as the final line does.
QTEST_MAIN(TestPayeeSetup)
#include "tst_payeesetup.moc"
