// The FAQ: the line cutting of its texts, the list from the server's
// document, and the answer pages.

#include "settingsfixture.h"

#include "platform/ui/phonescreen.h"
#include "screens/common/screencommon.h"
#include "screens/settings/faq/zqfaqanswerview.h"
#include "screens/settings/faq/zqfaqanswerviewcontrol.h"
#include "screens/settings/faq/zqfaqmodel.h"
#include "screens/settings/faq/zqfaqview.h"
#include "screens/settings/faq/zqfaqviewcontrol.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {
// Every character 15 wide, except ASCII at half that, and "!" at 40.
double measure(const QString& text)
{
    double w = 0;
    for (const QChar c : text)
        w += c == u'!' ? 40 : c.unicode() < 0x80 ? 7.5 : 15;
    return w;
}

QString chinese(int n)
{
    QString t;
    for (int i = 0; i < n; ++i)
        t += QChar(0x4e00 + i);
    return t;
}

QStringList lengths(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        out << QString::number(l.size());
    return out;
}

const QByteArray kFaq = "<faqList>"
                        "<Element><question>问一</question><answer>答一</answer><photo>NO</photo><memo>m</memo></Element>"
                        "<Element>不是一条</Element>"
                        "<Element><question>问二</question><answer>答二</answer><photo>YES</photo><extra>x</extra></Element>"
                        "<Element><question>问三</question><answer>" + chinese(40).toUtf8() + "</answer><photo>yes</photo></Element>"
                        "</faqList>";
} // namespace

class TestFaq : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReceiveFixture::initTestCase(true); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void lineCutting_data();
    void lineCutting();
    void modelFromTheDocument();
    void listFromTheServer();
    void failedFetchLeavesTheBackground_data();
    void failedFetchLeavesTheBackground();
    void answerPages();

private:
    ZQFAQViewControl* open();
    SettingsFixture m_fx;
};

void TestFaq::lineCutting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << 255.0 << QStringList{QString()};
    QTest::newRow("short") << chinese(5) << 255.0 << QStringList{chinese(5)};
    QTest::newRow("exactly one line") << chinese(17) << 255.0 << QStringList{chinese(17)};
    QTest::newRow("forty chinese") << chinese(40) << 255.0
                                   << QStringList{chinese(40).mid(0, 17), chinese(40).mid(17, 17), chinese(40).mid(34)};
    // 17 ASCII characters are 127.5 wide, below 240: the line takes more until it is 240 wide.
    const QString ascii = QString(60, u'a');
    QTest::newRow("narrow characters grow the line") << ascii << 255.0
                                                     << QStringList{ascii.left(32), ascii.mid(32)};
    // One wide character at the end of the first 17 stops the growth.
    const QString wide = chinese(16) + u"!"_s + chinese(10);
    QTest::newRow("wide character") << wide << 255.0 << QStringList{wide.left(17), wide.mid(17)};
    QTest::newRow("narrower than one character") << chinese(3) << 10.0
                                                 << QStringList{chinese(3).mid(0, 1), chinese(3).mid(1, 1), chinese(3).mid(2, 1)};
}

void TestFaq::lineCutting()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    const QStringList cut = ZQFAQModel::cutString(text, &measure, width);
    QCOMPARE(lengths(cut), lengths(lines));
    QCOMPARE(cut, lines);
    QCOMPARE(cut.join(QString()), text);
}

void TestFaq::modelFromTheDocument()
{
    ZQFAQModel model;
    model.loadData(ZQFAQData::fromTree(XmlTreeBuilder::parse(kFaq).tree));
    // The entry that is no map is skipped without shifting the others.
    QCOMPARE(model.listArray, (QStringList{u"问一"_s, u"问二"_s, u"问三"_s}));
    QCOMPARE(model.listData.size(), 3);
    QCOMPARE(model.contentData.size(), 3);
    QCOMPARE(model.faqData.faqList.at(0).memo, u"m"_s);
    QVERIFY(model.faqData.faqList.at(1).showsPhoto());
    QVERIFY(!model.faqData.faqList.at(2).showsPhoto());   // only "YES" exactly
    // With the real font: a 40-character answer takes more than one line, none lost.
    QVERIFY(model.contentData.at(2).size() > 1);
    QCOMPARE(model.contentData.at(2).join(QString()), chinese(40));
    // No list at all: an empty model.
    ZQFAQModel empty;
    empty.loadData(ZQFAQData::fromTree(XmlTreeBuilder::parse("<Data><errCode>000</errCode></Data>").tree));
    QVERIFY(empty.listArray.isEmpty());
}

ZQFAQViewControl* TestFaq::open()
{
    auto* faq = new ZQFAQViewControl;
    m_fx.root()->presentViewController(new UINavigationController(faq), false);
    return faq;
}

void TestFaq::listFromTheServer()
{
    m_fx.replyRaw(u"TumoFaq"_s, kFaq, "text/xml; charset=utf-8");
    ZQFAQViewControl* faq = open();
    QCOMPARE(faq->title(), u"常见问题"_s);
    QCOMPARE(ZQFAQViewControl::share(), faq);
    QVERIFY(QTest::qWaitFor([&] { return faq->faqView() != nullptr; }, 5000));
    QCOMPARE(m_fx.bodies(u"TumoFaq"_s), QStringList{QString()});
    UITableView* table = faq->faqView()->tableView();
    QCOMPARE(table->numberOfRowsInSection(0), 3);
    QCOMPARE(table->rectForRowAtIndexPath({0, 1}).height(), 53);
    QCOMPARE(table->cellForRowAtIndexPath({0, 1})->findChild<QLabel*>(u"questionLabel"_s)->text(), u"问二"_s);
    QVERIFY(table->tableFooterView());

    table->selectRowAtIndexPath({0, 2});
    QVERIFY(m_fx.waitForModalTop("ZQFAQAnswerViewControl"));
    auto* answer = qobject_cast<ZQFAQAnswerViewControl*>(m_fx.modalTop());
    QCOMPARE(answer->currindex(), 2);
    QCOMPARE(ZQFAQAnswerViewControl::share(), answer);
    QVERIFY(!table->indexPathForSelectedRow());
    // Back pops to the list; the answer screen unregisters when it goes.
    qobject_cast<QAbstractButton*>(answer->leftBarButtonItem())->click();
    QVERIFY(QTest::qWaitFor([&] { return m_fx.modalTop() == faq; }, 5000));
    QVERIFY(QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ZQFAQAnswerViewControl::share() == nullptr;
        },
        5000));
}

void TestFaq::failedFetchLeavesTheBackground_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rows");
    QTest::newRow("server down") << true << QByteArray() << -1;
    QTest::newRow("no list") << false << QByteArray("<other>x</other>") << 0;
    QTest::newRow("not xml") << false << QByteArray("<<<") << 0;
}

void TestFaq::failedFetchLeavesTheBackground()
{
    QFETCH(bool, serverDown);
    QFETCH(QByteArray, body);
    QFETCH(int, rows);
    m_fx.replyRaw(u"TumoFaq"_s, body, "text/xml");
    if (serverDown)
        m_fx.server()->stop();
    ZQFAQViewControl* faq = open();
    QVERIFY(ReceiveFixture::waitIdle());
    QCoreApplication::processEvents();
    if (rows < 0) {
        QVERIFY(!faq->faqView());
        QVERIFY(faq->view()->findChild<QWidget*>(u"backgroundImage"_s));
    } else {
        QVERIFY(faq->faqView());
        QCOMPARE(faq->faqView()->tableView()->numberOfRowsInSection(0), rows);
    }
    QVERIFY(m_fx.alerts().isEmpty());
}

void TestFaq::answerPages()
{
    ZQFAQModel model;
    model.loadData(ZQFAQData::fromTree(XmlTreeBuilder::parse(kFaq).tree));
    auto shared = std::make_shared<const ZQFAQModel>(model);
    for (int index = 0; index < 3; ++index) {
        ZQFAQAnswerView view(ScreenCommon::contentFrame(), shared, index);
        QCOMPARE(view.pages().size(), 3);
        QScrollArea* page = view.currentPage();
        // The chosen page sits where the container shows it.
        QCOMPARE(page->parentWidget(), view.pagedContainer());
        QCOMPARE(page->x() + view.pagedContainer()->x(), 0);
        const QWidget* content = page->widget();
        QCOMPARE(content->findChild<QLabel*>(u"questionLabel"_s)->text(), model.listArray.at(index));
        const int lines = int(model.contentData.at(index).size());
        QCOMPARE(content->findChildren<QLabel*>(u"answerLine"_s).size(), lines);
        QCOMPARE(content->findChild<QWidget*>(u"answerBox"_s)->height(), 20 * lines + 33);
        const bool photo = index == 1;
        QCOMPARE(content->findChild<QWidget*>(u"smsPreviewFaq"_s) != nullptr, photo);
        const int accumulated = 15 + 50 + 20 * lines + 33 + (photo ? 174 : 0);
        QCOMPARE(content->height(), std::max(accumulated, PhoneScreen::height() - 131) + 10);
    }
    // Pages beyond the neighbours are built but not placed.
    ZQFAQAnswerView first(ScreenCommon::contentFrame(), shared, 0);
    QVERIFY(first.pages().at(2)->parentWidget() != first.pagedContainer());
}

QTEST_MAIN(TestFaq)
#include "tst_faq.moc"
