// The notice dialog (its text, countdown and layout, inert rich text) and
// the terms of use at a first launch.

#include "launchfixture.h"

#include "core/tracking/analyticsevent.h"
#include "core/tracking/dcencode.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/ui/modalpresenter.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/terms/protocolview.h"
#include "screens/terms/protocolviewcontroller.h"
#include "widgets/htmltextview.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {
// Keeps the two delegate callbacks apart: clicks gets the bare index, results gets the index
// together with the dialog's tag. A test can so check that both arrive, and how often.
class Recorder : public ZQAlertViewDelegate
{
public:
    void clickButtonAtIndex(int index) override { clicks << index; }
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override
    {
        // The tag is read at the moment of the callback, so it must be set on the dialog before it
        // closes.
        results << qMakePair(alert->tag(), index);
    }
    QList<int> clicks;
    QList<QPair<int, int>> results;
};

// Expected at the start of each paragraph. The entities stay as text, because the tests compare
// the HTML source and not the rendered result.
const QString kIndent = u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"_s;
} // namespace

class TestNoticeAndTerms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A set-up that fails inside init() makes Qt Test skip the test function, so no test runs
    // against a half-built launch.
    void init() { QVERIFY(m_f.setUp()); }
    void cleanup() { m_f.tearDown(); }

    void noticeText_data();
    void noticeText();
    void countdownClosesAndReportsOnce();
    void withoutDelegateClosesSilently();
    void noticeLayout();
    void richTextIsRenderedAndInert();
    void richTextNeverReadsLocalFiles_data();
    void richTextNeverReadsLocalFiles();
    void hostileMarkupIsDrawn_data();
    void hostileMarkupIsDrawn();

    void acceptedTermsAreNeverShown();
    void termsWaitForTheChecksThenLoad();
    void acceptingRemembersAndShowsTheGuide();
    void leavingAsksFirst();
    void termsWithoutAnAddressCanStillBeAccepted();

private:
    // Looks the controller up afresh on each call and gives null when there is no home screen or
    // it holds no terms. Tests read null as "the terms are not up".
    ProtocolViewController* terms() const;
    LaunchFixture m_f;
};

// Each row pairs the children of NoticeViewer with the whole HTML string expected for them, so a
// changed space or quote in the markup fails the row.
void TestNoticeAndTerms::noticeText_data()
{
    QTest::addColumn<QByteArray>("notice");
    QTest::addColumn<QString>("html");
    // The two-argument arg() fills both places in one pass, so a percent sign inside the bank's
    // name is not taken for a place. The one in "width:100%" has no digit after it and stays as it
    // is.
    const QString tail = u"<br><div style='width:100%'><div style= 'float:right;'>%1</div><br><div style='float:right;'>%2</div></div>"_s;
    // The paragraphs of Element and Element1 run on in document order: two from the first and one
    // from the second give three indented lines between title and signature.
    QTest::newRow("full") << QByteArray("<title>公告标题</title><contentList><Element><a>第一段</a><b>第二段</b></Element>"
                                        "<Element1><c>第三段</c></Element1></contentList>"
                                        "<footerName>某分行</footerName><footerDate>2026-06-01</footerDate>")
                          << u"<font color='#ff6600'>公告标题</font><br>"_s + kIndent + u"第一段<br>"_s + kIndent
                                 + u"第二段<br>"_s + kIndent + u"第三段<br>"_s + tail.arg(u"某分行"_s, u"2026-06-01"_s);
    // An empty title and an empty footer name get the standing texts, but an empty date has no
    // substitute: %2 becomes an empty string and its div remains.
    QTest::newRow("defaults for an empty title and signature, empty date")
        << QByteArray("<title></title><footerName></footerName><footerDate></footerDate>")
        << u"<font color='#ff6600'>尊敬的Norvane银行客户：</font><br>"_s + tail.arg(u"Norvane银行股份有限公司"_s, QString());
    // Element a is empty and b holds a child element instead of text, so neither yields a line.
    // Only d does. The footer is absent here, which gives the same default name as an empty one.
    QTest::newRow("maps and empty texts make no paragraph")
        << QByteArray("<title>T</title><contentList><Element><a></a><b><c>深</c></b><d>留</d></Element></contentList>")
        << u"<font color='#ff6600'>T</font><br>"_s + kIndent + u"留<br>"_s + tail.arg(u"Norvane银行股份有限公司"_s, QString());
    // With plain text where elements are expected, the content adds nothing: the title is followed
    // directly by the signature.
    QTest::newRow("a content list that is text") << QByteArray("<title>T</title><contentList>正文</contentList>")
                                                 << u"<font color='#ff6600'>T</font><br>"_s
                                                        + tail.arg(u"Norvane银行股份有限公司"_s, QString());
}

void TestNoticeAndTerms::noticeText()
{
    QFETCH(QByteArray, notice);
    QFETCH(QString, html);
    // The notice is wrapped in the Application and NoticeViewer levels of the configuration and
    // parsed into a tree. The text is then built by a static call, so this test needs no dialog.
    const Node config = XmlTreeBuilder::parse("<Application><NoticeViewer>" + notice + "</NoticeViewer></Application>").tree;
    QCOMPARE(ZQHintMessageView::handlePopHintMegData(config), html);
}

// Drives the countdown by calling countdownTick() by hand, so thirty seconds pass in no time. The
// count starts at 30, and the thirtieth tick must close the dialog as if button 0 had been
// pressed.
void TestNoticeAndTerms::countdownClosesAndReportsOnce()
{
    m_f.acceptTerms();
    m_f.setConfig(LaunchFixture::config({{"SysMaintenance", "true"}}));
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForAlert());
    Recorder recorder;
    auto* notice = new ZQHintMessageView(u"确定"_s, u"<p>x</p>"_s, &recorder);
    notice->setTag(21);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 2000));
    QCOMPARE(notice->countdownText(), u"30秒"_s);
    // Turns null when the dialog is destroyed, which lets the last line wait for its end without
    // touching a dead pointer.
    const QPointer<ZQHintMessageView> alive(notice);
    // Ticks since the start, with the text due then. 30 - 20 = 10, 30 - 21 = 9 written with a
    // leading zero, and 30 - 29 = 1.
    const QList<QPair<int, QString>> expected = {{20, u"10秒"_s}, {21, u"09秒"_s}, {29, u"01秒"_s}};
    int ticks = 0;
    // The tick count carries over from row to row: the rows need 20, 1 and 8 further ticks.
    // Nothing in the loop waits for events, so the dialog's own timer gets no turn in between.
    for (const auto& [after, text] : expected) {
        while (ticks < after) {
            notice->countdownTick();
            ++ticks;
        }
        QCOMPARE(notice->countdownText(), text);
    }
    // After 29 ticks the dialog still shows 01 and must not have reported anything.
    QVERIFY(recorder.results.isEmpty());
    // The thirtieth tick ends the count. Both callbacks are checked right after it, so they have
    // to come from within the call.
    notice->countdownTick();
    QVERIFY(!notice->isCounting());
    QCOMPARE(recorder.clicks, QList<int>{0});
    QCOMPARE(recorder.results, (QList<QPair<int, int>>{{21, 0}}));
    // Nothing more after closing; the dialog goes by itself.
    notice->countdownTick();
    // The extra tick must not report a second time. A count that went on below zero would show up
    // here as a second entry.
    QCOMPARE(recorder.results.size(), 1);
    QVERIFY(QTest::qWaitFor([&alive] { return alive.isNull(); }, 3000));
}

// The delegate is optional: with a null one, pressing the button must still close and destroy the
// dialog, with nobody to call back.
void TestNoticeAndTerms::withoutDelegateClosesSilently()
{
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    auto* notice = new ZQHintMessageView(u"确定"_s, u"<p>x</p>"_s, nullptr);
    const QPointer<ZQHintMessageView> alive(notice);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 2000));
    m_f.press(notice, 0);
    QVERIFY(QTest::qWaitFor([&alive] { return alive.isNull(); }, 3000));
}

// Checks the fixed frames of the dialog's parts. They belong to a block 320 points high that is
// centred on the screen, so only the top offset depends on the phone's height.
void TestNoticeAndTerms::noticeLayout()
{
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    auto* notice = new ZQHintMessageView(u"确定"_s, u"<p>x</p>"_s, nullptr);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 2000));
    // Whole-number division: a screen 480 high gives a top of 80, and 481 gives 80 as well.
    const int top = (m_f.screen()->height() - 320) / 2;
    // Finds a part by its object name. The names are therefore part of what this test relies on,
    // and geometry() is measured in the coordinates of the part's parent.
    const auto frame = [notice](const char* name) { return notice->findChild<QWidget*>(QString::fromLatin1(name))->geometry(); };
    // The rows stack up from here: the title ends at top + 40, where the text begins, the text
    // ends at top + 256, and the button follows 5 points lower. At 85 from the left, a button 150
    // wide is centred in 320.
    QCOMPARE(frame("hintTitle"), QRect(0, top + 15, 320, 25));
    QCOMPARE(frame("hintWebView"), QRect(10, top + 40, 300, 216));
    QCOMPARE(frame("hintButton"), QRect(85, top + 261, 150, 44));
    QCOMPARE(frame("hintCountdown"), QRect(265, top + 261 + 12 + 3, 40, 20));
    // Closes at once, so no closing animation is still running when cleanup takes the launch down.
    notice->dismissAnimated(false);
}

// The notice must show its text and colours but fetch nothing, run nothing and open nothing. The
// server counts the requests, and the fixture's opened list must stay empty.
void TestNoticeAndTerms::richTextIsRenderedAndInert()
{
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    m_f.server()->route("/picture.png", FixtureServer::Reply::make(200, "png", "image/png"));
    m_f.server()->route("/style.css", FixtureServer::Reply::make(200, "p{}", "text/css"));
    const QString base = m_f.server()->baseUrl();
    // arg() replaces every %1, so the picture, the link and the style sheet all point at the local
    // server, where a request for them would be counted.
    const QString html = u"<font color='#ff6600'>标题</font><br>"
                         "<img src='%1/picture.png'><img src='file:///etc/hostname'>"
                         "<a href='%1/link'>链接</a><script>document.write('x')</script>正文"
                         "<link rel='stylesheet' href='%1/style.css'>"_s.arg(base);
    auto* notice = new ZQHintMessageView(u"确定"_s, html, nullptr);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 2000));
    auto* web = notice->findChild<HtmlTextView*>(u"hintWebView"_s);
    QVERIFY(web->toPlainText().contains(u"标题"_s));
    QVERIFY(web->toPlainText().contains(u"正文"_s));
    // Markup that was shown instead of interpreted would leave its tags in the plain text, and a
    // script treated as text would leave the word "document".
    QVERIFY(!web->toPlainText().contains(u"<font"_s));
    QVERIFY(!web->toPlainText().contains(u"document"_s));
    m_f.tap(web);
    // Gives a request started by the loading or by the tap time to reach the server. Without the
    // wait, the zero counts below could simply be too early.
    QTest::qWait(300);
    QCOMPARE(m_f.count("/picture.png"), 0);
    QCOMPARE(m_f.count("/style.css"), 0);
    QCOMPARE(m_f.count("/link"), 0);
    QVERIFY(m_f.opened.isEmpty());
    notice->dismissAnimated(false);
}

void TestNoticeAndTerms::richTextNeverReadsLocalFiles_data()
{
    // The capital words are placeholders, because the temporary folder and the encoded picture
    // exist only once the test itself runs.
    QTest::addColumn<QString>("html");
    // FOLDER holds tall.png (40 x 2000) and big.css (a 200-pixel font);
    // DATA is the same picture as a data address.
    QTest::newRow("picture by path") << u"<p>文</p><img src='FOLDER/tall.png'>"_s;
    QTest::newRow("picture by file address") << u"<p>文</p><img src='file://FOLDER/tall.png'>"_s;
    QTest::newRow("picture by relative name") << u"<p>文</p><img src='tall.png'>"_s;
    QTest::newRow("picture in a data address") << u"<p>文</p><img src='DATA'>"_s;
    QTest::newRow("style sheet by path") << u"<html><head><link rel='stylesheet' type='text/css' href='FOLDER/big.css'></head><body><p>文</p></body></html>"_s;
    QTest::newRow("style sheet by relative name") << u"<html><head><link rel='stylesheet' type='text/css' href='big.css'></head><body><p>文</p></body></html>"_s;
}

// Measures the laid-out height instead of watching file access: a picture 2000 pixels high or a
// font of 200 pixels stretches the document far beyond one line of text.
void TestNoticeAndTerms::richTextNeverReadsLocalFiles()
{
    QFETCH(QString, html);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage tall(40, 2000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    // Saving has to succeed, since a missing picture would let the test pass without showing
    // anything.
    QVERIFY(tall.save(folder.filePath(u"tall.png"_s)));
    QFile css(folder.filePath(u"big.css"_s));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("p { font-size: 200px; }");
    css.close();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tall.save(&buffer, "PNG");
    const QString data = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
    // Relative names resolve against the working folder when there is no base address.
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process. It is put back before the height is
    // checked, because a failing QVERIFY2 leaves the function at once and would otherwise hand
    // this folder on to later tests.
    QDir::setCurrent(folder.path());

    HtmlTextView web;
    web.resize(300, 216);
    // replace() changes the string in place, so it works on a copy. FOLDER is filled in first,
    // which keeps the long encoded picture out of that search.
    web.loadHTMLString(QString(html).replace(u"FOLDER"_s, folder.path()).replace(u"DATA"_s, data));
    // Fixes the line width, so the height follows from the content alone. The view is never shown
    // and needs no window for this.
    web.document()->setTextWidth(300);
    const qreal height = web.document()->size().height();
    QDir::setCurrent(before);
    // One short paragraph; the picture or the style sheet would make it hundreds of points high.
    QVERIFY2(height < 150, qPrintable(QString::number(height)));
}

// The bank's markup may be careless or hostile: it is still drawn, at once, in the view's frame.
void TestNoticeAndTerms::hostileMarkupIsDrawn_data()
{
    QTest::addColumn<QString>("html");
    // Each row asks for something far larger or deeper than the view, which measures 300 by 216.
    // The text itself is only a character or none at all.
    QTest::newRow("a huge font") << u"<span style='font-size:100000px'>大</span>"_s;
    QTest::newRow("a huge table") << u"<table width='100000' cellpadding='100000' border='100'><tr><td>t</td></tr></table>"_s;
    QTest::newRow("a huge picture frame") << u"<img src='x.png' width='100000' height='100000'>"_s;
    // One character inside 5000 nested blocks, which exercises any step that goes one level deeper
    // for each element. The outer QString makes the sum match the column's type.
    QTest::newRow("deep nesting") << QString(u"<div>"_s.repeated(5000) + u"深"_s + u"</div>"_s.repeated(5000));
}

void TestNoticeAndTerms::hostileMarkupIsDrawn()
{
    QFETCH(QString, html);
    HtmlTextView web;
    web.resize(300, 216);
    web.loadHTMLString(html);
    // grab() lays the widget out and paints it into a pixmap before it returns, so a crash or an
    // endless layout shows up in this line.
    const QPixmap shot = web.grab();
    // Compared in points and not in pixels: on a screen with a ratio of 2 the pixmap is 600 by
    // 432, yet the size here is still 300 by 216.
    QCOMPARE(shot.deviceIndependentSize().toSize(), QSize(300, 216));
}

ProtocolViewController* TestNoticeAndTerms::terms() const
{
    HomeViewController* home = m_f.app()->homeViewController();
    return home ? home->protocolViewController() : nullptr;
}

void TestNoticeAndTerms::acceptedTermsAreNeverShown()
{
    // Acceptance is stored before the launch, since the launch decides whether to put up the
    // terms.
    m_f.acceptTerms();
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    QVERIFY(!terms());
    QVERIFY(m_f.app()->window()->modalPresenter()->presentedControllers().isEmpty());
}

// Holds the configuration request open to freeze the launch checks, looks at the screen in that
// state, then lets the checks pass and waits for the terms page to be fetched.
void TestNoticeAndTerms::termsWaitForTheChecksThenLoad()
{
    FixtureServer::Reply held = FixtureServer::Reply::xml(LaunchFixture::config());
    // The request arrives but gets no answer, so the checks stay pending for as long as the test
    // wants.
    held.neverAnswer = true;
    m_f.server()->route("/config/app_config", held);
    QVERIFY(m_f.launch());
    QVERIFY(terms());
    // The launch picture stays in front of the terms while the checks run.
    ZQShakeLoadingView* loading = m_f.loadingView();
    QVERIFY(loading);
    // childAt() returns the topmost child at a point, so this shows the loading view lying in
    // front and not merely being there.
    QCOMPARE(m_f.screen()->childAt(160, 300), loading);
    QCOMPARE(m_f.count("/config/terms"), 0);

    // The order matters: the route must answer normally before the request is sent again, or the
    // new one would be held too. The old request is dropped first, so only the new one can feed
    // the checks.
    m_f.setConfig(LaunchFixture::config());
    m_f.server()->releaseHeld();
    NetController::shareNetController().removeAllRequest();
    loading->sentAppConfigRequest();
    QVERIFY(m_f.waitForPassed());
    QVERIFY(QTest::qWaitFor([this] { return m_f.count("/config/terms") == 1; }, 5000));
    HtmlTextView* page = terms()->protocolView()->webView();
    // A request that reached the server has not yet filled the page, so the text is waited for
    // separately.
    QVERIFY(QTest::qWaitFor([page] { return page->toPlainText().contains(u"许可协议正文"_s); }, 5000));
    const QList<FixtureServer::Request> requests = m_f.server()->requests();
    for (const FixtureServer::Request& r : requests)
        if (r.path == "/config/terms")
            QCOMPARE(r.method, QByteArray("GET"));
}

// Follows acceptance to its end: the choice is stored, the terms go away, the guide covers the
// screen, and a second launch skips the terms.
void TestNoticeAndTerms::acceptingRemembersAndShowsTheGuide()
{
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    // The screen destroys itself after acceptance, so it is held by a guarded pointer that turns
    // null.
    QPointer<ProtocolViewController> screen = terms();
    QVERIFY(screen);
    QCOMPARE(screen->title(), u"用户许可协议"_s);
    // Drops what the launch itself has tracked, so that the count of one below covers the tap
    // alone.
    Analytics::clearRecorded();
    m_f.tap(screen->rightBarButtonItem());
    // Read directly after the tap without waiting, so the choice has to be stored before the
    // closing animation is over.
    QVERIFY(Profile::current().preferences().value(u"ZQTumoPay_HideProtocolView"_s).toBool());
    QVERIFY(QTest::qWaitFor([&screen] { return screen.isNull(); }, 3000));
    HomeViewController* home = m_f.app()->homeViewController();
    QVERIFY(home->directView());
    QVERIFY(home->directView()->isVisible());
    QCOMPARE(home->directView()->geometry(), m_f.screen()->rect());

    const QList<AnalyticsEvent> events = Analytics::recorded();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().path(), dcEncode_UTF8(u"同意"_s));
    // The space at the end of this parameter's name is part of the key. Without it the lookup
    // would ask for a different name.
    QCOMPARE(events.first().parameter(u"wt_click "_s), u"page"_s);
    QCOMPARE(events.first().parameter(u"WT.obj"_s), u"button"_s);
    QCOMPARE(events.first().parameter(u"WT.pagetitle"_s), dcEncode_UTF8(u"用户许可协议"_s));

    auto* tryButton = home->directView()->findChild<UIButton*>(u"tryButton"_s);
    QCOMPARE(tryButton->title(), u"立即体验"_s);
    // A margin of 5 on both sides fills 320 points, and 60 - 45 leaves 15 below. On a screen 480
    // high the button spans 420 to 465.
    QCOMPARE(tryButton->geometry(), QRect(5, m_f.screen()->height() - 60, 310, 45));
    m_f.tap(tryButton);
    QVERIFY(QTest::qWaitFor([home] { return home->directView() == nullptr; }, 3000));

    // The next launch of this profile goes straight home.
    m_f.tearDownApp();
    QVERIFY(m_f.launch());
    QVERIFY(!terms());
}

// Button 0 of the question stays on the terms and button 1 ends the program. Neither may store an
// acceptance.
void TestNoticeAndTerms::leavingAsksFirst()
{
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    ProtocolViewController* screen = terms();
    QVERIFY(screen);
    m_f.tap(screen->leftBarButtonItem());
    ZQAlertView* alert = m_f.waitForAlert();
    QVERIFY(alert);
    QCOMPARE(alert->myMessage(), u"您确定要退出吗？"_s);
    m_f.press(alert, 0);
    // Leaves time for a termination or a closing that should not happen, so the two checks below
    // mean something.
    QTest::qWait(300);
    QVERIFY(terms());
    QVERIFY(m_f.terminations.isEmpty());

    Analytics::clearRecorded();
    m_f.tap(screen->leftBarButtonItem());
    alert = m_f.waitForAlert();
    QVERIFY(alert);
    m_f.press(alert, 1);
    // Exactly one termination, with the value 0. The fixture records it, and the test process
    // itself runs on.
    QCOMPARE(m_f.terminations, QList<int>{0});
    QCOMPARE(Analytics::recorded().size(), 1);
    QCOMPARE(Analytics::recorded().first().path(), dcEncode_UTF8(u"退出"_s));
    // Leaving is not accepting: the preference stays unset.
    QVERIFY(!Profile::current().preferences().value(u"ZQTumoPay_HideProtocolView"_s).toBool());
}

void TestNoticeAndTerms::termsWithoutAnAddressCanStillBeAccepted()
{
    m_f.setConfig(LaunchFixture::config({{"IOS_ProtocolAddress", "<absent>"}}));
    QVERIFY(m_f.launch());
    QVERIFY(m_f.waitForPassed());
    QVERIFY(terms());
    // Time for a page that might still load, so an empty text means that nothing came.
    QTest::qWait(300);
    QVERIFY(terms()->protocolView()->webView()->toPlainText().isEmpty());
    // The button must work with no page loaded, or the user could not get past the terms.
    m_f.tap(terms()->rightBarButtonItem());
    QVERIFY(Profile::current().preferences().value(u"ZQTumoPay_HideProtocolView"_s).toBool());
}

// Supplies main() with a Qt application. The moc file is included after it because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestNoticeAndTerms)
#include "tst_noticeandterms.moc"
