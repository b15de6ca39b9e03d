// The picture code view against a local server: one download at a time,
// its spinner and refresh picture, and the cookies it shares with the
// request exchange.

#include "loginfixture.h"

#include "core/net/netcontroller.h"
#include "widgets/zqactivityindicator.h"
#include "widgets/zqasyncimagecodeview.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// Reads one pixel in the middle, enough because the test pictures have one flat colour. The image
// must not be empty.
QColor centreColour(const UIImage& image)
{
    const QImage i = image.pixmap().toImage();
    return i.pixelColor(i.width() / 2, i.height() / 2);
}

// Counts the requester's callbacks.
class Requester : public QObject, public Connection_Parser_Delegate
{
public:
    int answers = 0;
    // Counts each answer whatever its content or error, since the cookie test only needs to know
    // that the exchange is over.
    void callBackWithConnectID(int, const Node&, int) override { ++answers; }
};
} // namespace

class TestAsyncImageCodeView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    void init() { QVERIFY(m_f.setUp()); }
    void cleanup() { m_f.tearDown(); }

    void nothingLoadsUntilAsked();
    void pictureArrives();
    void failureShowsRefreshWithoutSpinnerAndATouchLoadsAgain_data();
    void failureShowsRefreshWithoutSpinnerAndATouchLoadsAgain();
    void twoTouchesLeaveOneDownloadForTheSecond();
    void offlineFailsWithoutARequest();
    void pictureAndLoginShareTheSessionCookie();
    void goingAwayCancelsTheDownload();

private:
    ZQAsyncImageCodeView* makeView();
    // Ends on success and on failure alike, and at once when nothing is loading. Call it after the
    // load has begun, and check the result separately.
    bool waitLoaded(ZQAsyncImageCodeView* v) { return QTest::qWaitFor([v] { return !v->isLoading(); }, 5000); }

    LoginFixture m_f;
};

ZQAsyncImageCodeView* TestAsyncImageCodeView::makeView()
{
    // 57 by 24 points is half of the 114 by 48 pixels of the bank's picture. The root's view is
    // passed as the parent.
    auto* v = new ZQAsyncImageCodeView(QRect(10, 10, 57, 24), m_f.root()->view());
    // A child added to a window that is already visible stays hidden until it is shown.
    v->show();
    return v;
}

void TestAsyncImageCodeView::nothingLoadsUntilAsked()
{
    ZQAsyncImageCodeView* v = makeView();
    QVERIFY(v->isSpinnerShown());
    QCOMPARE(v->spinner()->size(), QSize(20, 20));
    const QPoint offset = v->spinner()->geometry().center() - v->rect().center();
    // One point of rounding is allowed. A spinner 20 wide at x = (57 - 20) / 2 = 18 has its centre
    // at 27, while the view's centre is at 28.
    QVERIFY2(offset.manhattanLength() <= 1, "the spinner is centred");
    // Gives an unasked download time to show up before the requests are counted.
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"getVcode"_s), 0);
    QVERIFY(v->image().isNull());
}

void TestAsyncImageCodeView::pictureArrives()
{
    ZQAsyncImageCodeView* v = makeView();
    // The spy exists before the load starts, so it cannot miss the signal.
    QSignalSpy finished(v, &ZQAsyncImageCodeView::loadFinished);
    v->loadImage();
    QVERIFY(v->isLoading());
    QVERIFY(v->isSpinnerShown());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!v->isSpinnerShown());
    QVERIFY(v->isSuccessFlag());
    QCOMPARE(v->image().size(), QSize(57, 24));   // drawn at 2x
    QCOMPARE(centreColour(v->image()), QColor(Qt::darkRed));
    // The server is new for each test, so the first request can only be the picture's.
    const FixtureServer::Request r = m_f.server()->requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    QVERIFY(r.body.isEmpty());
}

void TestAsyncImageCodeView::failureShowsRefreshWithoutSpinnerAndATouchLoadsAgain_data()
{
    QTest::addColumn<FixtureServer::Reply>("reply");
    // Three ways to fail: an error status, a picture whose body breaks off although its status is
    // 200, and a body that is too large.
    QTest::newRow("server error") << FixtureServer::Reply::html(500, "<p>down</p>");
    FixtureServer::Reply cut = FixtureServer::Reply::make(200, LoginFixture::picture(Qt::blue), "image/png");
    cut.cutBody = true;
    QTest::newRow("cut answer") << cut;
    // 3 << 20 is 3 * 1048576 = 3145728 bytes, sent with a status and type that look like a
    // picture.
    QTest::newRow("far too large") << FixtureServer::Reply::make(200, QByteArray(3 << 20, 'x'), "image/png");
}

void TestAsyncImageCodeView::failureShowsRefreshWithoutSpinnerAndATouchLoadsAgain()
{
    QFETCH(FixtureServer::Reply, reply);
    m_f.route(u"getVcode"_s, reply);
    ZQAsyncImageCodeView* v = makeView();
    QSignalSpy finished(v, &ZQAsyncImageCodeView::loadFinished);
    v->loadImage();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(v->isShowingRefresh());
    QVERIFY(!v->isSpinnerShown());

    // The route is changed before the touch, so the second download meets a good picture.
    m_f.route(u"getVcode"_s, FixtureServer::Reply::make(200, LoginFixture::picture(Qt::darkGreen), "image/png"));
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, v->rect().center());
    // Checked without waiting: the touch itself must swap the refresh picture for the spinner.
    QVERIFY(v->isSpinnerShown());
    QVERIFY(!v->isShowingRefresh());
    QVERIFY(waitLoaded(v));
    QCOMPARE(centreColour(v->image()), QColor(Qt::darkGreen));
}

// The first answer is slow and red, the second quick and blue. If the first download were not
// cancelled, its late picture would replace the blue one and finish a second time.
void TestAsyncImageCodeView::twoTouchesLeaveOneDownloadForTheSecond()
{
    // Atomic, so the count holds whichever thread the server calls the handler on.
    std::atomic<int> served{0};
    m_f.route(u"getVcode"_s, [&served](const FixtureServer::Request&) {
        const int n = ++served;
        FixtureServer::Reply r = FixtureServer::Reply::make(200, LoginFixture::picture(n == 1 ? Qt::red : Qt::blue),
                                                            "image/png");
        // The second answer is due about 500 ms before the first would be, provided the touches
        // follow closely on each other.
        r.delayMs = n == 1 ? 600 : 100;
        return r;
    });
    ZQAsyncImageCodeView* v = makeView();
    QSignalSpy finished(v, &ZQAsyncImageCodeView::loadFinished);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, v->rect().center());
    // The first request has to reach the server before the second touch, or there would be no
    // running download to replace and the count of two would fail.
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 1));
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, v->rect().center());
    QVERIFY(finished.wait(5000));
    QTest::qWait(800);   // the first answer would have come by now
    // A single finish for two touches: the cancelled download must not report a failure either.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(centreColour(v->image()), QColor(Qt::blue));
    QCOMPARE(m_f.count(u"getVcode"_s), 2);
}

void TestAsyncImageCodeView::offlineFailsWithoutARequest()
{
    NetworkAccess::setReachabilityCheck([] { return false; });
    ZQAsyncImageCodeView* v = makeView();
    QSignalSpy finished(v, &ZQAsyncImageCodeView::loadFinished);
    v->loadImage();
    // wait() looks for a new signal, so the failure has to arrive through the event loop and not
    // from within loadImage().
    QVERIFY(finished.wait(2000));
    QVERIFY(v->isShowingRefresh());
    // The failure comes from the reachability check alone, before any request goes out.
    QCOMPARE(m_f.count(u"getVcode"_s), 0);
}

// The bank ties the picture to a session, so the cookie set with the picture must travel with the
// login that follows.
void TestAsyncImageCodeView::pictureAndLoginShareTheSessionCookie()
{
    FixtureServer::Reply picture = FixtureServer::Reply::make(200, LoginFixture::picture(Qt::red), "image/png");
    picture.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("TPSESSION=s3ss10n; Path=/")));
    m_f.route(u"getVcode"_s, picture);
    ZQAsyncImageCodeView* v = makeView();
    v->loadImage();
    // The cookie arrives with the picture's answer, so the login request is sent only after that.
    QVERIFY(waitLoaded(v));
    Requester requester;
    NetController::shareNetController().sendRequestWithID(1, u"newLogin2"_s, u"channelType=8"_s, &requester, true);
    QVERIFY(QTest::qWaitFor([&] { return requester.answers == 1; }, 5000));
    const QList<FixtureServer::Request> requests = m_f.server()->requests();
    // The login is the last request the server saw, and its path is checked before its cookie.
    QCOMPARE(requests.last().path, QByteArray("/newLogin2"));
    QVERIFY(requests.last().header("Cookie").contains("TPSESSION=s3ss10n"));
}

// Deletes the view in the middle of a download whose answer is held back, then lets the answer go.
void TestAsyncImageCodeView::goingAwayCancelsTheDownload()
{
    FixtureServer::Reply held = FixtureServer::Reply::make(200, LoginFixture::picture(Qt::red), "image/png");
    held.neverAnswer = true;
    m_f.route(u"getVcode"_s, held);
    QPointer<ZQAsyncImageCodeView> v = makeView();
    v->loadImage();
    // Makes sure the download has really begun, so the deletion has something to cancel.
    QVERIFY(m_f.waitForRequests(u"getVcode"_s, 1));
    QVERIFY(v->isLoading());
    delete v.data();
    m_f.server()->releaseHeld();
    QTest::qWait(200);   // a late event for the gone view would crash here
    QVERIFY(v.isNull());
}

QTEST_MAIN(TestAsyncImageCodeView)
#include "tst_asyncimagecodeview.moc"
