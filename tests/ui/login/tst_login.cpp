// The login screen against a local server playing the bank: its layout,
// input rules, checks, the remembered name, both answers with every branch,
// the keyboard scrolls and the secrets.

#include "loginfixture.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiscrollview.h"
#include "screens/login/loginviewcontroller.h"
#include "screens/login/otp/otpbindcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqasyncimagecodeview.h"
#include "widgets/zqtextformatview.h"
#include "widgets/zqtoolbar.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>

using namespace Qt::StringLiterals;

namespace {
// The newLogin2 answer that lets a login go on to queryUserInfo: isBank must be 1, as the rows of
// loginAnswers_data with 0, 2 or no value all end in an alert. Its isBind of 1 also marks the
// device as bound, so no binding screen follows.
const QByteArray kEligible = "<isBind>1</isBind><isBank>1</isBank><isTolmarUser>0</isTolmarUser>";
// Types like a keyboard, one character at a time: ASCII as keys, anything
// else as an input method's commit.
void typeText(QWidget* field, const QString& text)
{
    field->setFocus();
    for (const QChar c : text) {
        // QTest turns characters into keys through Latin-1, so 张 (U+5F20) has no key to press and
        // has to arrive as an input method's commit. A "!" (0x21) still goes as a key.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
        } else {
            // Each character gets an event of its own, so a field's input rules see the same
            // single steps as with keys, not one long insertion.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(field, &commit);
        }
    }
}

// The queryUserInfo answer that completes a login: userType 1 together with isSetTool 1. The
// partyNo P0001 comes back in userInfoAnswers, as the value handed to the login hook and, encoded,
// as an analytics parameter.
const QByteArray kUserInfo =
    "<username>张三</username><userType>1</userType><isSetTool>1</isSetTool><partyNo>P0001</partyNo>";
} // namespace

// Qt Test runs init() and cleanup() around each row of each test, so a row starts with a new
// fixture and no screen. A test first sets the server's replies and the stored preferences, then
// calls open(), types with fill() and presses the button. It uses login() where an answer is to be
// waited for, and a plain click where the state straight after the press matters or no request may
// go out.
class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    // A failed check here makes Qt Test skip the test function, so no test runs on a half-built
    // fixture.
    void init() { QVERIFY(m_f.setUp()); }
    void cleanup();

    void layout_data();
    void layout();
    void pictureLoadsAtOnce();
    void checksInOrder_data();
    void checksInOrder();
    void refusedInput_data();
    void refusedInput();
    void passwordFieldKeepsItsSecret();
    void rememberedName_data();
    void rememberedName();
    void rememberFollowsTheEditedName();
    void requestBody();
    void missingKeySaysSoOnceAndSendsNothing();
    void controlsWaitForTheAnswer();
    void loginAnswers_data();
    void loginAnswers();
    void userInfoAnswers_data();
    void userInfoAnswers();
    void successWithRememberOffForgetsTheName();
    void keyboardScrolls_data();
    void keyboardScrolls();
    void returnKeyMovesOnAndBarConfirmLogsIn();

private:
    LoginViewController* open();
    void fill(const QString& name, const QString& password, const QString& code);
    // Presses "登录" and waits until the screen takes input again.
    void login();
    // Searches the whole tree below the screen's view by object name and gives null when nothing
    // matches.
    QWidget* child(const QString& name) const;

    LoginFixture m_f;
    // Set by open() and not deleted by this class. It is only good until the fixture is torn down,
    // so a test that sets the fixture up again does so before open().
    LoginViewController* m_login = nullptr;
};

// Runs after failed rows too. That is why the screen height is put back here and not at the end of
// keyboardScrolls, where a failed check would return before reaching it and leave 480 points for
// the tests that follow.
void TestLogin::cleanup()
{
    m_f.tearDown();
    m_login = nullptr;
    PhoneScreen::setHeight(568);
}

// Pushes a new login screen and asks for its view at once, because the tests then reach straight
// for its fields and children. Stored names and server replies have to be in place before this
// call: the screen shows the remembered name and requests its picture on opening.
LoginViewController* TestLogin::open()
{
    m_login = m_f.push<LoginViewController>();
    m_login->view();
    return m_login;
}

QWidget* TestLogin::child(const QString& name) const
{
    return m_login->view()->findChild<QWidget*>(name);
}

// Types into whatever the fields already hold, so a remembered name is added to and not replaced.
// An empty argument presses no key, which is how the rows of checksInOrder_data leave a field
// blank. The text has to be Latin-1; for Chinese use typeText().
void TestLogin::fill(const QString& name, const QString& password, const QString& code)
{
    QTest::keyClicks(m_login->userName(), name);
    QTest::keyClicks(m_login->userSec(), password);
    QTest::keyClicks(m_login->userCode(), code);
}

void TestLogin::login()
{
    QTest::mouseClick(m_login->loginButton(), Qt::LeftButton);
    // The screen disables its fields while a request is out, so an enabled name field is the sign
    // that the answer has been handled. The wait also runs the event loop, without which no reply
    // would come in.
    QVERIFY(QTest::qWaitFor([this] { return m_login && m_login->userName()->isEnabled() && LoginFixture::waitIdle(0); },
                            5000));
}

void TestLogin::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("frame");   // in the scrolled content, points
    // The rows are 44 high and 59 apart (15, 74, 133), which leaves gaps of 15. The login button
    // keeps the same step: 133 + 44 + 15 = 192. A field is inset by 10 on both sides of its row: x
    // 5 + 10 = 15, width 309 - 20 = 289.
    QTest::newRow("user name row") << u"fieldRow_0"_s << QRect(5, 15, 309, 44);
    QTest::newRow("password row") << u"fieldRow_1"_s << QRect(5, 74, 309, 44);
    QTest::newRow("code row: as wide as its picture") << u"fieldRow_2"_s << QRect(5, 133, 240, 44);
    QTest::newRow("user name field") << u"userName"_s << QRect(15, 15, 289, 44);
    QTest::newRow("code field") << u"userCode"_s << QRect(15, 133, 220, 44);
    // The code field ends at 15 + 220 = 235, and 15 more gives 250. The picture is centred in its
    // row: (44 - 24) / 2 = 10 below 133. The reload button spans 245 to 315 and so covers the
    // picture, which ends at 307.
    QTest::newRow("picture: 15 right of the code field") << u"asyncImageView"_s << QRect(250, 143, 57, 24);
    QTest::newRow("reload button") << u"reloadImageButton"_s << QRect(245, 133, 70, 44);
    QTest::newRow("login button") << u"LoginButton"_s << QRect(5, 192, 310, 45);
    QTest::newRow("check box") << u"buttonSortUser"_s << QRect(9, 247, 25, 25);
    // The box grown by 5 at the left, top and bottom, and stretched far to the right: x 9 - 5 = 4,
    // y 247 - 5 = 242, height 25 + 10 = 35.
    QTest::newRow("check box hit area") << u"sortUserArea"_s << QRect(4, 242, 130, 35);
    QTest::newRow("notice") << u"noticeView"_s << QRect(9, 292, 302, 100);
}

void TestLogin::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, frame);
    open();
    QWidget* w = child(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), frame);
    QCOMPARE(m_login->title(), u"登录"_s);
    QCOMPARE(m_login->scrollerView()->geometry(), QRect(0, 0, 320, 568 - 20 - 44));
    // One point taller than the frame, 505 against 504, so the view keeps a vertical scroll range
    // even though everything fits.
    QCOMPARE(m_login->scrollerView()->contentSize(), QSize(320, 568 - 20 - 44 + 1));
    QCOMPARE(m_login->userName()->placeholderText(), u"Kaveo用户名"_s);
    QCOMPARE(m_login->userSec()->placeholderText(), u"Kaveo密码"_s);
    QCOMPARE(m_login->userCode()->placeholderText(), u"验证码"_s);
    // The tags tie a field to its keyboard bar: returnKeyMovesOnAndBarConfirmLogsIn expects the
    // code field's bar to carry the same 274.
    QCOMPARE(m_login->userName()->tag(), 272);
    QCOMPARE(m_login->userSec()->tag(), 273);
    QCOMPARE(m_login->userCode()->tag(), 274);
    QVERIFY(!m_login->allowsSideDrawerOpening());
    auto* notice = qobject_cast<ZQTextFormatView*>(child(u"noticeView"_s));
    QCOMPARE(notice->formatText(),
             u"提示：\n付款和记录查询需要先用Norvane网银账户登录。\n收款无需登录，且可以支持他行用户。"_s);
    QVERIFY(!notice->isScrollEnabled());
    // One opening records one page event. The fixture is new for each row, so earlier rows don't
    // add to the count.
    QCOMPARE(LoginFixture::tracked(u"登录Kaveo"_s).size(), 1);
}

void TestLogin::pictureLoadsAtOnce()
{
    open();
    // No click has happened yet, so this request comes from the opening alone.
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 1));
    // The first picture has to be in before the button is pressed, so that the second request
    // counted below stems from the click.
    QVERIFY(QTest::qWaitFor([this] { return m_login->asyncImageView()->isSuccessFlag(); }, 5000));
    // The reload button over the picture asks for a new one.
    QTest::mouseClick(child(u"reloadImageButton"_s), Qt::LeftButton);
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 2));
}

// The rows pin the order of the checks: name, password, empty code, length of the code. The first
// failure ends the run, so with everything empty only the name is asked for. "AB1" is not empty
// and so gets as far as the length check.
void TestLogin::checksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty: only the name") << QString() << QString() << QString() << u"请输入用户名"_s;
    QTest::newRow("no name but the rest") << QString() << u"abc12345"_s << u"AB12"_s << u"请输入用户名"_s;
    QTest::newRow("no password") << u"zhangsan"_s << QString() << u"AB12"_s << u"请输入密码"_s;
    QTest::newRow("no code") << u"zhangsan"_s << u"abc12345"_s << QString() << u"请输入验证码"_s;
    QTest::newRow("three characters") << u"zhangsan"_s << u"abc12345"_s << u"AB1"_s << u"请输入4位验证码"_s;
}

void TestLogin::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(QString, message);
    open();
    fill(name, password, code);
    QTest::mouseClick(m_login->loginButton(), Qt::LeftButton);
    // Read without waiting, so the message has to appear during the click itself. Comparing the
    // whole list also rules out a second message from a later check.
    QCOMPARE(LoginFixture::messages(m_login->view()), QStringList{message});
    // A request that should not exist can't be waited for. The pause gives one that was sent by
    // mistake time to reach the server before the count.
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"newLogin2"_s), 0);
}

// A row types first, then pastes if it has something to paste, and "shown" is what must be left.
// An empty "shown" also skips the deletion step, as there is nothing to delete.
void TestLogin::refusedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("code takes four") << u"userCode"_s << u"AB12C"_s << QString() << u"AB12"_s;
    QTest::newRow("code takes no !") << u"userCode"_s << u"A!b"_s << QString() << u"Ab"_s;
    QTest::newRow("code takes no Chinese") << u"userCode"_s << u"码1"_s << QString() << u"1"_s;
    QTest::newRow("code refuses a paste") << u"userCode"_s << QString() << u"AB12"_s << QString();
    // Twenty characters are typed and the last two, "90", are dropped. What was taken before
    // stays.
    QTest::newRow("password takes eighteen") << u"userSec"_s << u"abcdefghij1234567890"_s << QString()
                                             << u"abcdefghij12345678"_s;
    QTest::newRow("password refuses a paste") << u"userSec"_s << u"a"_s << u"bc"_s << u"a"_s;
    // The pasted text would make a valid name if typed. It is refused for coming in as several
    // characters at once, while the next row shows that single characters of any kind are taken.
    QTest::newRow("name refuses a paste") << u"userName"_s << u"zh"_s << u"angsan"_s << u"zh"_s;
    QTest::newRow("name takes any one character") << u"userName"_s << u"张三!"_s << QString() << u"张三!"_s;
}

void TestLogin::refusedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    open();
    auto* f = qobject_cast<UITextField*>(child(field));
    typeText(f, typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        f->setFocus();
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(f->text(), shown);
    // A deletion is always taken.
    if (!shown.isEmpty()) {
        // Run on full fields as well: "AB12" has reached the limit of four and must still shrink
        // to "AB1". A length rule that looked only at the present text would lock the field here.
        QTest::keyClick(f, Qt::Key_Backspace);
        QCOMPARE(f->text(), shown.chopped(1));
    }
}

void TestLogin::passwordFieldKeepsItsSecret()
{
    open();
    UITextField* sec = m_login->userSec();
    QTest::keyClicks(sec, u"abc12345"_s);
    QVERIFY(sec->isSecureTextEntry());
    QCOMPARE(sec->inputMethodHints() & (Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText),
             Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    // The context menu and dragging a selection are two more ways to copy text out, next to the
    // keys tried below.
    QCOMPARE(sec->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!sec->dragEnabled());
    // Neither copy nor cut lets it out.
    QApplication::clipboard()->setText(u"before"_s);
    // With everything selected, a cut that worked would empty the field as well as fill the
    // clipboard. The test therefore checks both the clipboard and the text afterwards.
    sec->selectAll();
    QTest::keyClick(sec, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(sec, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(sec->text(), u"abc12345"_s);
    const QString shown = AutomationWidgets::textOf(sec);
    // The length of the password may show, its characters may not: eight typed characters give
    // eight in the text that automation reads.
    QCOMPARE(shown.size(), 8);
    QVERIFY(!shown.contains(u"abc"_s));
}

void TestLogin::rememberedName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rememberShown");
    QTest::addColumn<QString>("storedAfter");
    // Logging in does not store a name by itself: with the box left off, "lisi" is typed and
    // nothing is kept.
    QTest::newRow("nothing remembered, left off") << QString() << false << u"lisi"_s << false << QString();
    QTest::newRow("nothing remembered, switched on") << QString() << true << u"lisi"_s << false << u"lisi"_s;
    // The rows with a stored name type nothing, because the field is already filled on opening and
    // keys would add to it.
    QTest::newRow("remembered, kept on") << u"zhangsan"_s << false << QString() << true << u"zhangsan"_s;
    QTest::newRow("remembered, switched off: forgotten") << u"zhangsan"_s << true << QString() << true << QString();
}

void TestLogin::rememberedName()
{
    QFETCH(QString, stored);
    QFETCH(bool, toggle);
    QFETCH(QString, typed);
    QFETCH(bool, rememberShown);
    QFETCH(QString, storedAfter);
    if (!stored.isEmpty())
        Profile::current().setPreference(LoginViewController::kLoginUserNameKey, stored);
    open();
    QCOMPARE(m_login->isShowUserImageFlag(), rememberShown);
    QCOMPARE(m_login->userName()->text(), stored);
    // The picture on the box has to agree with the flag, so the stored state is checked both in
    // the screen's data and in what the user sees.
    QCOMPARE(m_login->buttonSortUser()->backgroundImage().name(),
             rememberShown ? u"login_btn_sortNameSel.png"_s : u"login_btn_sortNameNor.png"_s);
    if (toggle)
        QTest::mouseClick(m_login->buttonSortUser(), Qt::LeftButton);
    QTest::keyClicks(m_login->userName(), typed);
    // Written before the checks, which then fail for the missing password.
    QTest::mouseClick(m_login->loginButton(), Qt::LeftButton);
    // The empty password ends the attempt before any request, so the test needs no server reply.
    QCOMPARE(LoginFixture::messages(m_login->view()), QStringList{u"请输入密码"_s});
    QCOMPARE(Profile::current().preferenceString(LoginViewController::kLoginUserNameKey), storedAfter);
}

// The box is judged again when editing ends, by comparing the text with the stored name. Backspace
// makes it "zhangsa", which differs and switches the box off; typing "n" restores "zhangsan" and
// switches it on again. Both hidenKeyboard() calls are needed, as they end the editing.
void TestLogin::rememberFollowsTheEditedName()
{
    Profile::current().setPreference(LoginViewController::kLoginUserNameKey, u"zhangsan"_s);
    open();
    UITextField* name = m_login->userName();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Backspace);
    m_login->hidenKeyboard();
    QVERIFY(!m_login->isShowUserImageFlag());
    name->setFocus();
    QTest::keyClick(name, Qt::Key_N);
    m_login->hidenKeyboard();
    QVERIFY(m_login->isShowUserImageFlag());
    // The wide hit area beside the box toggles too.
    QTest::mouseClick(child(u"sortUserArea"_s), Qt::LeftButton, Qt::NoModifier, QPoint(120, 17));
    // The click at (120, 17) lies within the area of 130 by 35 but at x 4 + 120 = 124 in the
    // content, well to the right of the box, which ends at 34.
    QVERIFY(!m_login->isShowUserImageFlag());
}

void TestLogin::requestBody()
{
    // With an error code the attempt ends after newLogin2 and no queryUserInfo follows. The body
    // is fully built before the answer matters.
    m_f.reply(u"newLogin2"_s, "", "101");
    open();
    fill(u"zhang&san"_s, u"abc12345"_s, u"aB3x"_s);
    login();
    const QStringList bodies = m_f.bodies(u"newLogin2"_s);
    QCOMPARE(bodies.size(), 1);
    const QString body = bodies.first();
    // The comparison covers names, order and number. A raw "&" in "zhang&san" would split the form
    // body and show up here as an extra name.
    QCOMPARE(LoginFixture::names(body),
             (QStringList{u"channelType"_s, u"userId"_s, u"rsaPin"_s, u"vCode"_s, u"version"_s, u"deviceID"_s}));
    QCOMPARE(LoginFixture::value(body, u"channelType"_s), u"8"_s);
    QCOMPARE(LoginFixture::value(body, u"userId"_s), u"zhang&san"_s);   // encoded, not cut
    const QString pin = LoginFixture::value(body, u"rsaPin"_s);
    QCOMPARE(pin.size(), 256);
    // Equal to its own upper-case form, so the value may hold no lower-case letter.
    QCOMPARE(pin, pin.toUpper());
    QVERIFY(!body.contains(u"abc12345"_s));
    // Mixed case on purpose: the code has to go out as typed, without any change of case.
    QCOMPARE(LoginFixture::value(body, u"vCode"_s), u"aB3x"_s);
    QCOMPARE(LoginFixture::value(body, u"version"_s), ControllerVersionTool::getCurVersion());
    QCOMPARE(LoginFixture::value(body, u"deviceID"_s), GlobalDataManager::getDeviceId());
}

void TestLogin::missingKeySaysSoOnceAndSendsNothing()
{
    // init() has already built a fixture with the default argument, so it is taken down and built
    // again with another one. This has to happen before open(), as the screen would otherwise
    // belong to the old fixture.
    m_f.tearDown();
    QVERIFY(m_f.setUp(QString()));
    open();
    fill(u"zhangsan"_s, u"abc12345"_s, u"AB12"_s);
    QTest::mouseClick(m_login->loginButton(), Qt::LeftButton);
    // This refusal comes as an alert, unlike the input checks, whose messages appear inside the
    // view.
    QCOMPARE(m_f.alerts().size(), 1);
    QVERIFY(m_f.alerts().first().contains(u"公钥"_s));
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"newLogin2"_s), 0);
    // The press must not leave the screen locked, since no answer will ever come to unlock it.
    QVERIFY(m_login->userName()->isEnabled());
}

void TestLogin::controlsWaitForTheAnswer()
{
    m_f.reply(u"newLogin2"_s, "", "102", 400);
    open();
    fill(u"zhangsan"_s, u"abc12345"_s, u"AB12"_s);
    // A plain click and not login(), which would only return once the controls are enabled again
    // and so miss the locked state.
    QTest::mouseClick(m_login->loginButton(), Qt::LeftButton);
    // The casts give the braces one common pointer type; without them the element type of the list
    // could not be deduced. The list includes the back button, so the screen can't be left while
    // the request is out.
    for (QWidget* w : {static_cast<QWidget*>(m_login->userName()), static_cast<QWidget*>(m_login->userSec()),
                       static_cast<QWidget*>(m_login->userCode()), static_cast<QWidget*>(m_login->loginButton()),
                       static_cast<QWidget*>(m_login->buttonSortUser()), static_cast<QWidget*>(m_login->leftButton()),
                       static_cast<QWidget*>(m_login->asyncImageView())})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(LoginFixture::messages(m_login->view()).size(), 1);
    QVERIFY(QTest::qWaitFor([this] { return m_login->userName()->isEnabled(); }, 5000));
    QVERIFY(m_login->leftButton()->isEnabled());
    // The message shown during the wait has to go away by itself, without a tap.
    QVERIFY(QTest::qWaitFor([this] { return LoginFixture::messages(m_login->view()).isEmpty(); }, 2000));
}

// "000" alone is not enough to go on; isBank decides next, and for the value 2 isTolmarUser picks
// the text. A missing isBank counts as another kind of user. The password is cleared after full
// success and after 102 and 107, but kept for 101 and 400, where the user can try again without
// retyping it.
void TestLogin::loginAnswers_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("alert");   // "-" none
    QTest::addColumn<bool>("passwordCleared");
    QTest::addColumn<bool>("asksUserInfo");
    QTest::addColumn<bool>("ineligiblePage");

    QTest::newRow("eligible: on to the user data") << QByteArray("000") << kEligible << u"-"_s << true << true << false;
    QTest::newRow("isBank 0") << QByteArray("000") << QByteArray("<isBind>1</isBind><isBank>0</isBank>")
                              << ZQLocalizedString(u"普通网银登录提示"_s) << false << false << true;
    QTest::newRow("isBank 2, Tolmar") << QByteArray("000")
                                      << QByteArray("<isBind>1</isBind><isBank>2</isBank><isTolmarUser>1</isTolmarUser>")
                                      << ZQLocalizedString(u"Tolmar用户登录提示"_s) << false << false << true;
    QTest::newRow("isBank 2, not Tolmar") << QByteArray("000")
                                          << QByteArray("<isBank>2</isBank><isTolmarUser>0</isTolmarUser>")
                                          << ZQLocalizedString(u"其他用户登录提示"_s) << false << false << true;
    QTest::newRow("isBank missing") << QByteArray("000") << QByteArray("<isBind>1</isBind>")
                                    << ZQLocalizedString(u"其他用户登录提示"_s) << false << false << true;
    QTest::newRow("102 wrong password") << QByteArray("102") << QByteArray() << u"msg 102"_s << true << false << false;
    QTest::newRow("107 locked") << QByteArray("107") << QByteArray() << u"msg 107"_s << true << false << false;
    QTest::newRow("101 wrong code keeps the password") << QByteArray("101") << QByteArray() << u"msg 101"_s << false
                                                       << false << false;
    QTest::newRow("400 is only shown") << QByteArray("400") << QByteArray() << u"msg 400"_s << false << false << false;
}

void TestLogin::loginAnswers()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, body);
    QFETCH(QString, alert);
    QFETCH(bool, passwordCleared);
    QFETCH(bool, asksUserInfo);
    QFETCH(bool, ineligiblePage);
    m_f.reply(u"newLogin2"_s, body, code);
    // Set for every row, so whether queryUserInfo is asked depends only on the answer to
    // newLogin2.
    m_f.reply(u"queryUserInfo"_s, kUserInfo);
    int sessionNotices = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, u"NetWork_Pass_Session_Notice"_s,
                                                    [&](const Notification&) { ++sessionNotices; });
    open();
    // Counts the picture of the opening before the attempt starts. The second request expected
    // further down then belongs to the attempt.
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 1));
    fill(u"zhangsan"_s, u"abc12345"_s, u"AB12"_s);
    login();
    QCOMPARE(m_f.alerts(), alert == u"-"_s ? QStringList() : QStringList{alert});
    QCOMPARE(m_login->userSec()->text().isEmpty(), passwordCleared);
    QCOMPARE(m_f.count(u"queryUserInfo"_s), asksUserInfo ? 1 : 0);
    QCOMPARE(LoginFixture::tracked(u"非高级网银用户不可用的提示框"_s).size(), ineligiblePage ? 1 : 0);
    // A code serves one attempt.
    QVERIFY(m_login->userCode()->text().isEmpty());
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 2));
    // The flag follows isBind whatever else the answer says. "isBank 0" is turned away and still
    // leaves the flag set, while a row without isBind, such as the errors, leaves it unset.
    QCOMPARE(GlobalDataManager::sharedDataManager().isBindSuccess(), body.contains("<isBind>1</isBind>"));
    // The alerts are closed and the event loop runs once more before the count, so a notice posted
    // only on closing an alert would be caught too.
    m_f.dismissAlerts();
    QTest::qWait(50);
    QCOMPARE(sessionNotices, 0);
}

void TestLogin::userInfoAnswers_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("outcome");   // "success", "bind", "-" nothing, else the alert

    // This row and the next get the same user data. Only isBind from the earlier newLogin2 answer
    // differs, and it decides between a finished login and the binding screen.
    QTest::newRow("eligible on a bound device") << QByteArray("000") << kUserInfo << true << u"success"_s;
    QTest::newRow("eligible on a new device") << QByteArray("000") << kUserInfo << false << u"bind"_s;
    QTest::newRow("userType 0") << QByteArray("000") << QByteArray("<userType>0</userType><isSetTool>1</isSetTool>")
                                << true << ZQLocalizedString(u"普通网银登录提示"_s);
    QTest::newRow("userType 2") << QByteArray("000") << QByteArray("<userType>2</userType><isSetTool>1</isSetTool>")
                                << true << ZQLocalizedString(u"其他用户登录提示"_s);
    QTest::newRow("userType missing") << QByteArray("000") << QByteArray("<isSetTool>1</isSetTool>") << true
                                      << ZQLocalizedString(u"其他用户登录提示"_s);
    // userType 1 passes the check of the user type, so this row reaches the separate check of
    // isSetTool.
    QTest::newRow("no security tool") << QByteArray("000") << QByteArray("<userType>1</userType><isSetTool>0</isSetTool>")
                                      << true << ZQLocalizedString(u"非安全用户登录提示"_s);
    QTest::newRow("server error") << QByteArray("001") << QByteArray() << true << u"msg 001"_s;
}

void TestLogin::userInfoAnswers()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, body);
    QFETCH(bool, bound);
    QFETCH(QString, outcome);
    m_f.reply(u"newLogin2"_s, bound ? kEligible : QByteArray("<isBind>0</isBind><isBank>1</isBank>"));
    m_f.reply(u"queryUserInfo"_s, body, code);
    // Needed by the row that ends on the binding screen, which asks for the number as soon as it
    // opens.
    m_f.reply(u"qryOtpMobile"_s, "<mobileNo>138****8002</mobileNo>");
    QStringList collected;
    LoginHooks::add(LoginHooks::Point::LoginSucceeded, [&](const QString& party) { collected << party; });
    int successes = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, u"AppLoginSuccess"_s,
                                                    [&](const Notification&) { ++successes; });
    open();
    fill(u"zhangsan"_s, u"abc12345"_s, u"AB12"_s);
    login();
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    const bool eligible = outcome == u"success"_s || outcome == u"bind"_s;
    // A new device is not logged in yet at this point, so "bind" must leave the flag unset and
    // post no AppLoginSuccess. The hook and the analytics event come earlier, once the user data
    // is accepted, and so fire for both eligible rows.
    QCOMPARE(store.isLoginSuccess(), outcome == u"success"_s);
    QCOMPARE(successes, outcome == u"success"_s ? 1 : 0);
    QCOMPARE(collected, eligible ? QStringList{u"P0001"_s} : QStringList());
    QCOMPARE(LoginFixture::tracked(u"登录成功"_s).size(), eligible ? 1 : 0);
    if (eligible) {
        const AnalyticsEvent e = LoginFixture::tracked(u"登录成功"_s).first();
        QCOMPARE(e.parameter(u"WT.seg_1"_s), dcEncode_UTF8(u"P0001"_s));
        QCOMPARE(e.parameter(u"WT.pn_sku"_s), dcEncode_UTF8(u"登录"_s));
    }
    QCOMPARE(LoginFixture::tracked(u"未设置手机银行安全工具用户不可用的提示框"_s).size(),
             outcome == ZQLocalizedString(u"非安全用户登录提示"_s) ? 1 : 0);
    // The data is stored for each "000" answer, even when the user is then turned away. Only the
    // server error leaves nothing there.
    QCOMPARE(store.treeForKey(kGlobalDataManager_UserInfo).isMap(), code == "000");
    const bool bindShown = QTest::qWaitFor([this] {
        return qobject_cast<OtpBindController*>(m_f.nav()->topViewController()) != nullptr;
    }, outcome == u"bind"_s ? 3000 : 200);
    QCOMPARE(bindShown, outcome == u"bind"_s);
    QCOMPARE(m_f.alerts(), eligible ? QStringList() : QStringList{outcome});
    QVERIFY(m_login->userCode()->text().isEmpty());
    if (outcome == u"success"_s) {
        QVERIFY(m_login->userSec()->text().isEmpty());
    } else {
        // Until the login is complete the password stays, also below the binding screen. The code
        // is gone in all cases, hence the new picture.
        QCOMPARE(m_login->userSec()->text(), u"abc12345"_s);
        QVERIFY(m_f.waitForRequests(u"getVcode"_s, 2));
    }
}

void TestLogin::successWithRememberOffForgetsTheName()
{
    m_f.reply(u"newLogin2"_s, kEligible);
    m_f.reply(u"queryUserInfo"_s, kUserInfo);
    open();
    fill(u"zhangsan"_s, u"abc12345"_s, u"AB12"_s);
    login();
    QVERIFY(GlobalDataManager::sharedDataManager().isLoginSuccess());
    QVERIFY(m_login->userName()->text().isEmpty());
    // Drops the used screen, so the second open() builds a new one that can show a name only if it
    // was stored.
    m_f.nav()->popToRootViewControllerAnimated(false);
    open();
    QVERIFY(m_login->userName()->text().isEmpty());
    QVERIFY(!m_login->isShowUserImageFlag());
}

void TestLogin::keyboardScrolls_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("password");
    QTest::addColumn<int>("code");
    // The offsets expected when the password and the code field get the focus. On the shorter
    // screen the code field has to move up further, 120 instead of 30. The name field needs no
    // scroll on either.
    QTest::newRow("568") << 568 << 30 << 30;
    QTest::newRow("480") << 480 << 30 << 120;
}

void TestLogin::keyboardScrolls()
{
    QFETCH(int, screen);
    QFETCH(int, password);
    QFETCH(int, code);
    m_f.tearDown();
    // The height is set between the two fixtures, so that the window and the screen are built with
    // it. init() has already built one at the old height.
    PhoneScreen::setHeight(screen);
    QVERIFY(m_f.setUp());
    open();
    UIScrollView* scroller = m_login->scrollerView();
    auto offsetIs = [scroller](int y) {
        // Waits for the animation to end as well as for the value, since a scroll on its way
        // elsewhere could pass through y and match by chance.
        return QTest::qWaitFor([=] { return !scroller->isScrollAnimating() && scroller->contentOffset().y() == y; },
                               3000);
    };
    m_login->userName()->setFocus();
    // The expected offset is also the starting one, so waiting for it would succeed at once. The
    // pause gives an unwanted scroll time to begin.
    QTest::qWait(50);
    QCOMPARE(scroller->contentOffset().y(), 0);
    QVERIFY(m_login->userName()->isClearButtonEnabled());
    m_login->userSec()->setFocus();
    QVERIFY(offsetIs(password));
    QVERIFY(!m_login->userName()->isClearButtonEnabled());
    m_login->userCode()->setFocus();
    QVERIFY(offsetIs(code));
    // The background tap ends editing and scrolls back.
    QTest::mouseClick(child(u"hideKeyboardButton"_s), Qt::LeftButton, Qt::NoModifier, QPoint(160, 480 - 64 - 20));
    // The height of the tap is worked out from the shorter screen, 480 - 64 - 20 = 396, so one
    // point serves both rows.
    QVERIFY(offsetIs(0));
    QVERIFY(!m_login->userCode()->hasFocus());
}

void TestLogin::returnKeyMovesOnAndBarConfirmLogsIn()
{
    open();
    m_login->userName()->setFocus();
    QTest::keyClick(m_login->userName(), Qt::Key_Return);
    QVERIFY(m_login->userSec()->hasFocus());
    QTest::keyClick(m_login->userSec(), Qt::Key_Return);
    QVERIFY(m_login->userCode()->hasFocus());
    QTest::keyClick(m_login->userCode(), Qt::Key_Return);
    // Return in the last field only ends the editing. Logging in takes the bar's confirm button or
    // the login button.
    QVERIFY(!m_login->userCode()->hasFocus());
    // The code field's bar confirm is the login button.
    m_login->userCode()->setFocus();
    auto* bar = qobject_cast<ZQToolbar*>(m_login->userCode()->inputAccessoryView());
    QVERIFY(bar);
    QCOMPARE(bar->tag(), 274);
    QTest::mouseClick(bar->confirmButton(), Qt::LeftButton);
    // All fields are empty, so the message for the missing name shows that the bar's button went
    // through the same checks as the login button.
    QCOMPARE(LoginFixture::messages(m_login->view()), QStringList{u"请输入用户名"_s});
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
