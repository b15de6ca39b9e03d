// The feedback form: its checks in order, the body it sends, the answer,
// and the province and city picker that fills its city.

#include "settingsfixture.h"

#include "core/format/formathelpers.h"
#include "platform/automation/automationwidgets.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "screens/settings/citypicker/cityselectionviewcontroller.h"
#include "screens/settings/citypicker/provselectionviewcontroller.h"
#include "screens/settings/feedback/feedbackview.h"
#include "screens/settings/feedback/feedbackviewcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqprogressview.h"
#include "widgets/zqtoolbar.h"
#include "widgets/zqwheelview.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScroller>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
void fill(FeedbackView* form, const QString& name, const QString& phone, const QString& email, const QString& city,
          const QString& content)
{
    form->m_pNameTextField->setText(name);
    form->m_pPhoneNumberTextField->setText(phone);
    form->m_pEMailTextField->setText(email);
    form->selectedProv(city);
    form->m_pContentTextView->setPlainText(content);
}

void choose(ZQPickerView* picker, const QString& text)
{
    QVERIFY(picker);
    const int row = int(picker->dataArray().indexOf(text));
    QVERIFY(row >= 0);
    Q_EMIT picker->wheel()->rowSelected(row);
    picker->toolbar()->confirmButton()->click();
}
} // namespace

class TestFeedback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void checksInOrder_data();
    void checksInOrder();
    void bodyOfAValidForm_data();
    void bodyOfAValidForm();
    void answer_data();
    void answer();
    void placeholderFollowsEditing();
    void shortScreenFormScrollsByDragging();
    void cityRowOpensThePickerOnce();
    void cityChoice_data();
    void cityChoice();
    void freeEntry_data();
    void freeEntry();
    void searchIgnoresLetterCase();
    void leavingFreeEntryShowsTheFullList();
    void emptySearchAndEmptyEntry_data();
    void emptySearchAndEmptyEntry();
    void missingDatabaseStillTakesFreeEntry();

private:
    FeedbackView* openForm();
    ProvSelectionViewController* openProvinces();
    FeedbackViewController* m_feedback = nullptr;
    SettingsFixture m_fx;
    QTemporaryDir m_dir;
};

void TestFeedback::initTestCase()
{
    ReceiveFixture::initTestCase(true);
    QCoreApplication::setApplicationVersion(u"1.2.3"_s);
}

void TestFeedback::init()
{
    QVERIFY(m_fx.setUp());
    ProvSelectionViewController::setDatabasePathForTests(QString());
}

void TestFeedback::cleanup()
{
    ProvSelectionViewController::setDatabasePathForTests(QString());
    m_fx.tearDown();
}

FeedbackView* TestFeedback::openForm()
{
    m_feedback = new FeedbackViewController;
    m_fx.root()->presentViewController(new UINavigationController(m_feedback), false);
    return m_feedback->feedbackView();
}

ProvSelectionViewController* TestFeedback::openProvinces()
{
    FeedbackView* form = openForm();
    form->tableView()->selectRowAtIndexPath({0, FeedbackView::CityRow});
    if (!m_fx.waitForModalTop("ProvSelectionViewController"))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !m_feedback->navigationController()->isAnimating(); }, 2000))
        return nullptr;
    return qobject_cast<ProvSelectionViewController*>(m_fx.modalTop());
}

void TestFeedback::checksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");   // short message
    QTest::addColumn<QString>("alert");
    const QString incomplete = u"信息未填写完整"_s;
    const QString badPhone = u"手机号码输入不正确，请重新输入!"_s;
    const QString badMail = u"邮箱地址输入不正确，请重新输入!"_s;
    QTest::newRow("no name") << "" << "13800138002" << "a@b.cn" << "北京" << "x" << incomplete << "";
    QTest::newRow("no phone") << "李四" << "" << "a@b.cn" << "北京" << "x" << incomplete << "";
    QTest::newRow("no e-mail") << "李四" << "13800138002" << "" << "北京" << "x" << incomplete << "";
    QTest::newRow("no city") << "李四" << "13800138002" << "a@b.cn" << "" << "x" << incomplete << "";
    QTest::newRow("no content") << "李四" << "13800138002" << "a@b.cn" << "北京" << "" << incomplete << "";
    QTest::newRow("empty before malformed") << "" << "138-0013" << "bad" << "北京" << "x" << incomplete << "";
    QTest::newRow("phone with dash") << "李四" << "138-0013-8002" << "a@b.cn" << "北京" << "x" << "" << badPhone;
    QTest::newRow("phone before e-mail") << "李四" << "1380013800a" << "bad" << "北京" << "x" << "" << badPhone;
    QTest::newRow("e-mail without domain") << "李四" << "13800138002" << "lisi@" << "北京" << "x" << "" << badMail;
    QTest::newRow("e-mail with blank") << "李四" << "13800138002" << "li si@b.cn" << "北京" << "x" << "" << badMail;
}

void TestFeedback::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, city);
    QFETCH(QString, content);
    QFETCH(QString, message);
    QFETCH(QString, alert);
    FeedbackView* form = openForm();
    fill(form, name, phone, email, city, content);
    form->confirmButton()->click();
    QCOMPARE(ReceiveFixture::messages(form), message.isEmpty() ? QStringList() : QStringList{message});
    const QList<ZQAlertView*> alerts = m_fx.alerts();
    QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
    if (!alert.isEmpty()) {
        QCOMPARE(alerts.first()->myMessage(), alert);
        QCOMPARE(alerts.first()->button(0)->title(), u"确定"_s);
    }
    QTest::qWait(100);
    QCOMPARE(m_fx.count(u"contactUs"_s), 0);
}

void TestFeedback::bodyOfAValidForm_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::newRow("suggestion by default") << QString() << QString() << u"3"_s << u"希望增加夜间模式"_s;
    QTest::newRow("complaint") << u"女士"_s << u"投诉"_s << u"1"_s << u"a&b=c+d%e"_s;
    QTest::newRow("question") << u"先生"_s << u"咨询"_s << u"2"_s << u"第一行\n第二行"_s;
}

void TestFeedback::bodyOfAValidForm()
{
    QFETCH(QString, title);
    QFETCH(QString, problem);
    QFETCH(QString, type);
    QFETCH(QString, content);
    m_fx.replyRaw(u"contactUs"_s, u"提交成功"_s.toUtf8());
    FeedbackView* form = openForm();
    QCOMPARE(form->m_pNickNameLabel->text(), u"先生"_s);
    QCOMPARE(form->m_pProblemTypeLabel->text(), u"建议"_s);
    if (!title.isEmpty()) {
        form->tableView()->selectRowAtIndexPath({0, FeedbackView::NickNameRow});
        choose(form->nickNamePicker(), title);
    }
    if (!problem.isEmpty()) {
        form->tableView()->selectRowAtIndexPath({0, FeedbackView::ProblemTypeRow});
        choose(form->problemTypePicker(), problem);
    }
    fill(form, u"李四"_s, u"13800138002"_s, u"lisi@example.com"_s, u"江苏苏州"_s, content);
    form->confirmButton()->click();
    QVERIFY(m_fx.waitForRequests(u"contactUs"_s, 1));
    const QString body = m_fx.bodies(u"contactUs"_s).first();
    QCOMPARE(ReceiveFixture::names(body), (QStringList{u"channelType"_s, u"sname"_s, u"sex"_s, u"mobile"_s, u"email"_s,
                                                       u"city"_s, u"type"_s, u"questionsummary"_s, u"subject"_s}));
    QCOMPARE(ReceiveFixture::value(body, u"channelType"_s), u"8"_s);
    QCOMPARE(ReceiveFixture::value(body, u"sname"_s), u"李四"_s);
    QCOMPARE(ReceiveFixture::value(body, u"sex"_s), title.isEmpty() ? u"先生"_s : title);
    QCOMPARE(ReceiveFixture::value(body, u"city"_s), u"江苏苏州"_s);
    QCOMPARE(ReceiveFixture::value(body, u"type"_s), type);
    QCOMPARE(ReceiveFixture::value(body, u"subject"_s), u"04"_s);
    const QString summary = ReceiveFixture::value(body, u"questionsummary"_s);
    QCOMPARE(summary, u"["_s + FeedbackView::deviceLine() + u"]"_s + content);
    QVERIFY(FeedbackView::deviceLine().startsWith(u"用户设备:"_s));
    QVERIFY(FeedbackView::deviceLine().contains(u"  IOS版本:"_s));
    QVERIFY(FeedbackView::deviceLine().endsWith(u"  应用版本信息:1.2.3"_s));
    // No login data and no signature on this form.
    QVERIFY(!body.contains(u"deviceID"_s));
    QVERIFY(!body.contains(u"signData"_s));
}

void TestFeedback::answer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("success");
    QTest::newRow("stored") << u"提交成功"_s.toUtf8() << false << true;
    QTest::newRow("success inside a page") << u"<html>您的意见已成功收到</html>"_s.toUtf8() << false << true;
    QTest::newRow("refused") << u"提交失败：信息不完整或格式不正确"_s.toUtf8() << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("network failed") << QByteArray() << true << false;
}

void TestFeedback::answer()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, serverDown);
    QFETCH(bool, success);
    m_fx.replyRaw(u"contactUs"_s, reply);
    if (serverDown)
        m_fx.server()->stop();
    FeedbackView* form = openForm();
    form->tableView()->selectRowAtIndexPath({0, FeedbackView::ProblemTypeRow});
    choose(form->problemTypePicker(), u"投诉"_s);
    form->tableView()->selectRowAtIndexPath({0, FeedbackView::NickNameRow});
    choose(form->nickNamePicker(), u"女士"_s);
    fill(form, u"李四"_s, u"13800138002"_s, u"lisi@example.com"_s, u"北京"_s, u"内容"_s);
    form->confirmButton()->click();
    QCOMPARE(ReceiveFixture::messages(m_feedback->view()), QStringList{ZQLocalizedString(u"网络连接中"_s)});
    QVERIFY(QTest::qWaitFor([&] { return !m_fx.alerts().isEmpty(); }, 10000));
    QVERIFY(ReceiveFixture::messages(m_feedback->view()).isEmpty());
    QCOMPARE(m_fx.alerts().first()->myMessage(),
             success ? u"您的问题已经成功提交，我们将会尽快给您答复，谢谢您对Norvane网站的关心和支持！"_s
                     : u"您的问题提交失败，请重新提交！"_s);
    QCOMPARE(form->m_pNameTextField->text().isEmpty(), success);
    QCOMPARE(form->m_pPhoneNumberTextField->text().isEmpty(), success);
    QCOMPARE(form->m_pEMailTextField->text().isEmpty(), success);
    QCOMPARE(form->m_pCityTextField->text().isEmpty(), success);
    QCOMPARE(form->m_pContentTextView->toPlainText().isEmpty(), success);
    // The two chosen labels keep their values either way.
    QCOMPARE(form->m_pProblemTypeLabel->text(), u"投诉"_s);
    QCOMPARE(form->m_pNickNameLabel->text(), u"女士"_s);
}

void TestFeedback::placeholderFollowsEditing()
{
    FeedbackView* form = openForm();
    QVERIFY(form->placeholderLabel()->isVisible());
    form->m_pContentTextView->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return !form->placeholderLabel()->isVisible(); }, 2000));
    form->hideKeyboard();
    QVERIFY(QTest::qWaitFor([&] { return form->placeholderLabel()->isVisible(); }, 2000));
    form->m_pContentTextView->setFocus();
    form->m_pContentTextView->setPlainText(u"x"_s);
    form->hideKeyboard();
    QTest::qWait(50);
    QVERIFY(!form->placeholderLabel()->isVisible());
}

// On the short screen the button lies below the fold; a finger drags the form up to it.
void TestFeedback::shortScreenFormScrollsByDragging()
{
    m_fx.tearDown();
    PhoneScreen::setHeight(480);
    const bool ready = m_fx.setUp();
    const auto restore = qScopeGuard([] { PhoneScreen::setHeight(568); });
    QVERIFY(ready);
    FeedbackView* form = openForm();
    QWidget* viewport = form->scrollView()->viewport();
    const auto buttonShown = [&] {
        const QRect button(form->confirmButton()->mapTo(viewport, QPoint(0, 0)), form->confirmButton()->size());
        return viewport->rect().contains(button);
    };
    QVERIFY(!buttonShown());

    QWindow* window = viewport->window()->windowHandle();
    // On the name row's title, away from every field (a field taking the focus would scroll the form itself).
    const QPoint start = viewport->mapTo(viewport->window(), QPoint(40, 100));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int dy = 10; dy <= 100; dy += 10) {
        QTest::qWait(10);
        QTest::mouseMove(window, start - QPoint(0, dy));
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 100));
    QVERIFY(!form->m_pContentTextView->hasFocus());
    QVERIFY(QTest::qWaitFor(buttonShown, 5000));
    QVERIFY(QTest::qWaitFor([viewport] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; }, 5000));
    // The button still takes a quick tap (press and release at once, as the
    // automation taps), also while a field is being edited: the empty form's
    // message comes up.
    form->m_pContentTextView->setFocus();
    QTest::qWait(600);
    QWidget* screen = m_fx.window()->screen();
    const QPoint centre = form->confirmButton()->mapTo(screen, form->confirmButton()->rect().center());
    QCOMPARE(AutomationWidgets::tapAt(screen, centre), QString());
    QVERIFY(QTest::qWaitFor([form] { return form->findChild<ZQProgressView*>() != nullptr; }, 3000));
}

void TestFeedback::cityRowOpensThePickerOnce()
{
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    QCOMPARE(provinces->title(), u"选择省份"_s);
    QCOMPARE(provinces->delegate(), static_cast<ProvSelectionDelegate*>(m_feedback->feedbackView()));
    // Again while the picker is up: nothing more is pushed.
    m_feedback->feedbackView()->tableView()->selectRowAtIndexPath({0, FeedbackView::CityRow});
    QTest::qWait(50);
    QCOMPARE(m_feedback->navigationController()->viewControllers().size(), 2);
    QCOMPARE(provinces->provinceNameArray().size(), 31);
    QCOMPARE(provinces->tableDataSource(), provinces->provinceNameArray());
    QCOMPARE(provinces->tableView()->rectForRowAtIndexPath({0, 0}).height(), 44);
    QCOMPARE(provinces->tableView()->rectForRowAtIndexPath({0, 30}).height(), 50);
    QVERIFY(provinces->tableView()->cellForRowAtIndexPath({0, 0})->showsDisclosureIndicator());
}

void TestFeedback::cityChoice_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("result");
    QTest::newRow("municipality") << u"北京"_s << u"北京"_s << u"北京"_s;
    QTest::newRow("province and city") << u"江苏"_s << u"苏州"_s << u"江苏苏州"_s;
    QTest::newRow("city named as its province") << u"吉林"_s << u"吉林"_s << u"吉林"_s;
}

void TestFeedback::cityChoice()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, result);
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    const int row = int(provinces->tableDataSource().indexOf(province));
    provinces->tableView()->selectRowAtIndexPath({0, row});
    QVERIFY(m_fx.waitForModalTop("CitySelectionViewController"));
    auto* cities = qobject_cast<CitySelectionViewController*>(m_fx.modalTop());
    QCOMPARE(cities->title(), u"选择城市"_s);
    QCOMPARE(cities->provName(), province);
    QCOMPARE(cities->cityNameArray(),
             sortCountyCityWithProvince(province, ProvSelectionViewController::getAllCities(province)));
    // A second province tap while the city screen is up does nothing.
    provinces->tableView()->selectRowAtIndexPath({0, 0});
    QTest::qWait(50);
    QCOMPARE(m_feedback->navigationController()->viewControllers().size(), 3);
    cities->tableView()->selectRowAtIndexPath({0, int(cities->tableDataSource().indexOf(city))});
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modalTop() == m_feedback; }, 5000));
    QCOMPARE(m_feedback->feedbackView()->m_pCityTextField->text(), result);
}

void TestFeedback::freeEntry_data()
{
    QTest::addColumn<bool>("fromCities");
    QTest::newRow("province screen") << false;
    QTest::newRow("city screen") << true;
}

void TestFeedback::freeEntry()
{
    QFETCH(bool, fromCities);
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    PlaceSelectionViewController* screen = provinces;
    if (fromCities) {
        provinces->tableView()->selectRowAtIndexPath({0, int(provinces->tableDataSource().indexOf(u"江苏"_s))});
        QVERIFY(m_fx.waitForModalTop("CitySelectionViewController"));
        screen = qobject_cast<PlaceSelectionViewController*>(m_fx.modalTop());
        QVERIFY(QTest::qWaitFor([&] { return !m_feedback->navigationController()->isAnimating(); }, 2000));
    }
    screen->otherButton()->click();
    QVERIFY(!screen->isOtherActived());
    QCOMPARE(screen->otherButton()->title(), u"取消"_s);
    QCOMPARE(screen->searchButton()->title(), u"确定"_s);
    QVERIFY(screen->otherCityLabel()->isVisible());
    QCOMPARE(screen->searchField()->placeholderText(), u"请输入城市名称"_s);
    // Typing in free entry filters nothing.
    const QStringList shown = screen->tableDataSource();
    screen->searchField()->setText(u" 香港 Kowloon' "_s);
    QCOMPARE(screen->tableDataSource(), shown);
    screen->searchButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modalTop() == m_feedback; }, 5000));
    QCOMPARE(m_feedback->feedbackView()->m_pCityTextField->text(), u" 香港 Kowloon' "_s);
}

void TestFeedback::searchIgnoresLetterCase()
{
    const QString path = m_dir.filePath(u"latin.db"_s);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE provinceTable (ID INTEGER PRIMARY KEY, name TEXT);"
                          "CREATE TABLE cityTable (ID INTEGER PRIMARY KEY, cityName TEXT, Province TEXT);"
                          "INSERT INTO provinceTable VALUES (1, 'Liaoning'), (2, 'Hebei');"
                          "INSERT INTO cityTable VALUES (1, 'Anshan', 'Liaoning'), (2, 'Shenyang', 'Liaoning'), "
                          "(3, 'Dalian', 'Liaoning'), (4, 'Fushun', 'Liaoning');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    ProvSelectionViewController::setDatabasePathForTests(path);
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    QCOMPARE(provinces->tableDataSource(), (QStringList{u"Liaoning"_s, u"Hebei"_s}));
    provinces->searchField()->setText(u"LIAO"_s);
    QCOMPARE(provinces->tableDataSource(), QStringList{u"Liaoning"_s});
    provinces->searchField()->clear();
    QCOMPARE(provinces->tableDataSource().size(), 2);
    provinces->tableView()->selectRowAtIndexPath({0, 0});
    QVERIFY(m_fx.waitForModalTop("CitySelectionViewController"));
    auto* cities = qobject_cast<CitySelectionViewController*>(m_fx.modalTop());
    cities->searchField()->setText(u"an"_s);
    QCOMPARE(cities->tableDataSource(), (QStringList{u"Anshan"_s, u"Shenyang"_s, u"Dalian"_s}));
    cities->searchButton()->click();
    QCOMPARE(cities->tableDataSource(), (QStringList{u"Anshan"_s, u"Shenyang"_s, u"Dalian"_s}));
    cities->searchField()->setText(u"AN"_s);
    QCOMPARE(cities->tableDataSource().size(), 3);
}

void TestFeedback::leavingFreeEntryShowsTheFullList()
{
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    provinces->searchField()->setText(u"江"_s);
    QCOMPARE(provinces->tableDataSource(), (QStringList{u"黑龙江"_s, u"江苏"_s, u"浙江"_s, u"江西"_s}));
    provinces->otherButton()->click();
    QVERIFY(provinces->searchField()->text().isEmpty());
    provinces->otherButton()->click();
    QVERIFY(provinces->isOtherActived());
    QCOMPARE(provinces->otherButton()->title(), u"其他"_s);
    QCOMPARE(provinces->searchButton()->title(), u"搜索"_s);
    QVERIFY(!provinces->otherCityLabel()->isVisible());
    QCOMPARE(provinces->searchField()->placeholderText(), u"请输入省份关键字"_s);
    QVERIFY(provinces->searchField()->text().isEmpty());
    QCOMPARE(provinces->tableDataSource(), provinces->provinceNameArray());
}

void TestFeedback::emptySearchAndEmptyEntry_data()
{
    QTest::addColumn<bool>("freeEntry");
    QTest::addColumn<QString>("message");
    QTest::newRow("search") << false << u"请输入省份关键字"_s;
    QTest::newRow("free entry") << true << u"请输入城市名称"_s;
}

void TestFeedback::emptySearchAndEmptyEntry()
{
    QFETCH(bool, freeEntry);
    QFETCH(QString, message);
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    if (freeEntry)
        provinces->otherButton()->click();
    provinces->searchButton()->click();
    QCOMPARE(ReceiveFixture::messages(provinces->view()), QStringList{message});
    QTest::qWait(50);
    QCOMPARE(m_fx.modalTop(), provinces);
    QVERIFY(m_feedback->feedbackView()->m_pCityTextField->text().isEmpty());
}

void TestFeedback::missingDatabaseStillTakesFreeEntry()
{
    ProvSelectionViewController::setDatabasePathForTests(m_dir.filePath(u"none.db"_s));
    ProvSelectionViewController* provinces = openProvinces();
    QVERIFY(provinces);
    QVERIFY(provinces->tableDataSource().isEmpty());
    QVERIFY(ProvSelectionViewController::getAllCities(u"江苏"_s).isEmpty());
    provinces->otherButton()->click();
    provinces->searchField()->setText(u"拉萨"_s);
    provinces->searchButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modalTop() == m_feedback; }, 5000));
    QCOMPARE(m_feedback->feedbackView()->m_pCityTextField->text(), u"拉萨"_s);
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
