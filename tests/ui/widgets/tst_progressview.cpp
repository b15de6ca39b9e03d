/*
 * Exercises the overlays that ZQProgressView::showInView lays on a carrier widget: box geometry,
 * wrapping, spinner, auto-hide, fading, touch blocking and changes made from a worker thread. Type
 * 0 is a text-only note, type 1 a loading overlay with a spinner. A PhoneFixture made afresh for
 * each run supplies the view and the screen used as carriers. Expected widths come from measured()
 * and textOfWidth(), so they follow whatever font is installed. An overlay destroys itself once
 * its fade is over, so tests that wait for its end hold it in a QPointer and let a QTRY macro run
 * the event loop.
 */
#include "phonefixture.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "widgets/zqactivityindicator.h"
#include "widgets/zqprogressview.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Records each dismissal it is told of. The two lists grow together, so the same index in both
// belongs to the same call.
class DismissDelegate : public QObject, public ZQProgressViewDelegate
{
public:
    // QPointer, because the overlay is destroyed after its fade while this list may still be read.
    QList<QPointer<ZQProgressView>> dismissed;
    // isHiding() is sampled during the call itself, which lets a test prove that the overlay was
    // already on its way out when the delegate heard of it.
    QList<bool> hidingWhenTold;
    void ZQProgressViewDismiss(ZQProgressView* view) override
    {
        dismissed << view;
        hidingWhenTold << view->isHiding();
    }
};

// Rounds up to whole pixels, so a text of 140.2 counts as 141. The expected box widths hold only
// while the overlay measures with this same font and rounding.
int measured(const QString& text)
{
    return qCeil(QFontMetricsF(UIFont::systemFontOfSize(15)).horizontalAdvance(text));
}

// A text of exactly the given measured width, made of wide and narrow
// characters; empty when the font gives none.
QString textOfWidth(int width)
{
    // Glyphs of differing advance widths, so that their sums can reach widths which multiples of a
    // single glyph would skip.
    const QString glyphs[] = {u"一"_s, u"m"_s, u"a"_s, u"1"_s, u"i"_s, u"."_s};
    // Tries a run of wide characters, then a run of g1, then a short tail of g2, and returns the
    // first exact hit. When looking for 141, a base of 135 goes on to the tails, while a base of
    // 142 ends the run of g1, as more characters would only widen it.
    for (int wide = 0; wide <= 12; ++wide) {
        for (const QString& g1 : glyphs) {
            for (int n = 0; n <= 40; ++n) {
                const QString base = u"一"_s.repeated(wide) + g1.repeated(n);
                const int w = measured(base);
                if (w == width)
                    return base;
                if (w > width)
                    break;
                for (const QString& g2 : glyphs) {
                    for (int m = 1; m <= 6; ++m) {
                        const QString t = base + g2.repeated(m);
                        if (measured(t) == width)
                            return t;
                    }
                }
            }
        }
    }
    return {};
}

// True when the label lays its text out as the characters they are, the
// way a reference label set to plain text does.
bool takenLiterally(const QLabel* label)
{
    // If the label took its text as markup, tags such as <b> would vanish from the layout and its
    // size hint would differ from this one. The reference does not wrap, so the comparison is
    // meant for one-line labels.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setText(label->text());
    return plain.sizeHint() == label->sizeHint();
}

} // namespace

// QtTest runs the private slots as tests in the order declared. A slot with a matching _data slot
// runs once for each row built there, with init() and cleanup() around every row.
class TestProgressView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void boxWidth_data();
    void boxWidth();
    void wideTextWraps_data();
    void wideTextWraps();
    void boxTopDependsOnTheCarrier_data();
    void boxTopDependsOnTheCarrier();
    void spinnerOnlyWhenLoading_data();
    void spinnerOnlyWhenLoading();
    void classFormsChooseTypeAndAutoHide_data();
    void classFormsChooseTypeAndAutoHide();
    void hidesAtTheThirdTick();
    void textOnlyGoesByItself();
    void hideTellsDelegateAsTheFadeStarts();
    void hideForView();
    void hidesWhileItsViewIsCovered_data();
    void hidesWhileItsViewIsCovered();
    void fadesIn();
    void blocksTouches();
    void changesFromAnotherThread();

private:
    std::unique_ptr<PhoneFixture> m_phone;
};

void TestProgressView::init()
{
    // A new fixture for each row keeps overlays and timers of one row from reaching the next.
    m_phone = std::make_unique<PhoneFixture>();
    QVERIFY(m_phone->isExposed());
}

void TestProgressView::cleanup()
{
    // Dropped here and not left to the next init(), which would build the new fixture before the
    // assignment destroyed the old one.
    m_phone.reset();
}

void TestProgressView::boxWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    // 140 is the widest text that keeps the standard box of 180; from 141 on the box is the text
    // plus 20, or plus 40 with the spinner. Hence 141 gives 161, which is narrower than the
    // standard box.
    const QString at140 = textOfWidth(140);
    const QString at141 = textOfWidth(141);
    // A font that cannot produce these widths fails the test with this message instead of passing
    // an empty text into the rows.
    QVERIFY2(!at140.isEmpty() && !at141.isEmpty(), "no text of 140 or 141 points in this font");
    QTest::newRow("short") << u"已复制"_s << 0 << 180 << 70;
    QTest::newRow("140 keeps the standard box") << at140 << 0 << 180 << 70;
    // The box is centred in a width of 320 with integer division: (320 - 161) / 2 is 79, and for
    // the loading row below (320 - 181) / 2 is 69.
    QTest::newRow("141 gets its own width") << at141 << 0 << 161 << (320 - 161) / 2;
    QTest::newRow("141 loading adds the spinner") << at141 << 1 << 181 << (320 - 181) / 2;
    QTest::newRow("140 loading keeps the standard box") << at140 << 1 << 180 << 70;
    const QString longText = u"网络连接中，请稍候，正在为您处理"_s;
    const int w = measured(longText);
    QTest::newRow("long") << longText << 0 << w + 20 << (320 - (w + 20)) / 2;
    // The upper limit of a one-line box: 280 of text plus 20 gives 300, which leaves 10 on either
    // side of 320. One pixel more has to wrap, as wideTextWraps() checks.
    const QString at280 = textOfWidth(280);
    QVERIFY2(!at280.isEmpty(), "no text of 280 points in this font");
    QTest::newRow("280 fills the widest box on one line") << at280 << 0 << 300 << 10;
    // Holds both a tag and an entity. The expected width is that of the raw characters, so a label
    // that interpreted either of them would no longer match its box.
    const QString markup = u"<b>金额</b>&lt;5元，请重新输入"_s;
    const int mw = measured(markup);
    QTest::newRow("markup is text") << markup << 0 << mw + 20 << (320 - (mw + 20)) / 2;
}

void TestProgressView::boxWidth()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, x);
    ZQProgressView* p = ZQProgressView::showInView(m_phone->view(), text, type);
    QCOMPARE(p->boxFrame().width(), width);
    QCOMPARE(p->boxFrame().x(), x);
    QCOMPARE(p->boxFrame().height(), 45);
    QCOMPARE(p->findChild<QLabel*>(u"progressText"_s)->text(), text);
    // The box is measured for the literal text, so that is what it shows.
    QVERIFY(takenLiterally(p->findChild<QLabel*>(u"progressText"_s)));
}

void TestProgressView::wideTextWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("inWindow");
    const QString location = u"无法获取您的位置，请确认已开启定位服务后重新摇一摇"_s;
    QTest::newRow("location note") << location << 0 << false;
    QTest::newRow("location note, loading") << location << 1 << false;
    QTest::newRow("location note in the window") << location << 0 << true;
    // One pixel beyond the widest one-line text. An empty result from textOfWidth() is caught by
    // the first check in the test body.
    QTest::newRow("281 wraps") << textOfWidth(281) << 0 << false;
    // Eight copies make a tall box, which puts the check that the box stays inside its carrier to
    // real use.
    QTest::newRow("many lines") << location.repeated(8) << 0 << false;
    QTest::newRow("many lines in the window, loading") << location.repeated(8) << 1 << true;
}

void TestProgressView::wideTextWraps()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(bool, inWindow);
    QVERIFY(!text.isEmpty());
    QWidget* carrier = inWindow ? m_phone->screen() : m_phone->view();
    ZQProgressView* p = ZQProgressView::showInView(carrier, text, type);
    const QRect box = p->boxFrame();
    // The widest box, centred, taller by the extra lines, inside its carrier.
    QCOMPARE(box.width(), 300);
    QCOMPARE(box.x(), 10);
    QVERIFY(box.height() > 45);
    // QRect::bottom() is top + height - 1, so a box that ends exactly at the carrier's lower edge
    // still passes. The message gives the real range when it does not.
    QVERIFY2(box.top() >= 0 && box.bottom() < carrier->height(), qPrintable(u"%1..%2 of %3"_s.arg(box.top()).arg(box.bottom()).arg(carrier->height())));
    auto* label = p->findChild<QLabel*>(u"progressText"_s);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    // Every line within the box, with the margin on either side.
    QVERIFY(label->x() >= 10 && label->geometry().right() < box.width() - 9);
    // The height needed for the text at the label's own width must fit into the label, otherwise
    // lines would be cut off.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY(label->y() >= 0 && label->geometry().bottom() < box.height());
    auto* spinner = p->findChild<ZQActivityIndicator*>(u"progressSpinner"_s);
    QCOMPARE(spinner->isVisible(), type == 1);
    if (type == 1) {
        // QRect::right() is the last column inside the rectangle, so right() + 1 means that the
        // label starts directly where the spinner ends.
        QCOMPARE(label->x(), spinner->geometry().right() + 1);
        QVERIFY(spinner->x() >= 10);
        // Centred in the box's height, as in the one-line box.
        QVERIFY(qAbs((spinner->y() + 10) - box.height() / 2) <= 1);
    }
}

void TestProgressView::boxTopDependsOnTheCarrier_data()
{
    QTest::addColumn<bool>("inWindow");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("top");
    // Expected tops are taken from PhoneScreen and not from the carrier's height. That is why the
    // carrier without a parent, in the last row, can share the value of the placed view.
    QTest::newRow("screen's view") << false << 0 << PhoneScreen::applicationFrame().height() - 44 - 153;
    QTest::newRow("screen's view, loading") << false << 1 << PhoneScreen::applicationFrame().height() - 44 - 153;
    QTest::newRow("window") << true << 0 << PhoneScreen::height() - 153;
    QTest::newRow("window, loading") << true << 1 << PhoneScreen::height() - 153;
    QTest::newRow("view not placed yet") << false << 2 << PhoneScreen::applicationFrame().height() - 44 - 153;
}

void TestProgressView::boxTopDependsOnTheCarrier()
{
    QFETCH(bool, inWindow);
    QFETCH(int, type);
    QFETCH(int, top);
    // Type 2 here: a loading overlay on a view that has no parent yet.
    std::unique_ptr<QWidget> unplaced(type == 2 ? new QWidget : nullptr);
    QWidget* carrier = unplaced ? unplaced.get() : inWindow ? m_phone->screen() : m_phone->view();
    // Type 2 exists only in this table to pick the carrier without a parent; qMin turns it into
    // the loading type 1 before the call.
    ZQProgressView* p = ZQProgressView::showInView(carrier, u"网络连接中，请稍候..."_s, qMin(type, 1));
    QCOMPARE(p->parentWidget(), carrier);
    QCOMPARE(p->boxFrame().top(), top);
    // The overlay spans the whole screen even on a carrier of another size; only the box inside it
    // is placed by carrier.
    QCOMPARE(p->size(), PhoneScreen::bounds().size());
}

void TestProgressView::spinnerOnlyWhenLoading_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("text only") << 0 << u"请稍候"_s;
    QTest::newRow("loading, standard box") << 1 << u"请稍候"_s;
    QTest::newRow("loading, wide box") << 1 << u"网络连接中，请稍候，正在为您处理"_s;
}

void TestProgressView::spinnerOnlyWhenLoading()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    ZQProgressView* p = ZQProgressView::showInView(m_phone->view(), text, type);
    auto* spinner = p->findChild<ZQActivityIndicator*>(u"progressSpinner"_s);
    auto* label = p->findChild<QLabel*>(u"progressText"_s);
    QCOMPARE(spinner->isVisible(), type == 1);
    if (type == 0) {
        // Without a spinner the label fills the box completely.
        QCOMPARE(label->geometry(), QRect(QPoint(0, 0), p->boxFrame().size()));
        return;
    }
    QCOMPARE(spinner->geometry().size(), QSize(20, 20));
    // A spinner of 20 in a box of 45 leaves 25, split as 13 above and 12 below.
    QCOMPARE(spinner->y(), 13);
    QVERIFY(spinner->isAnimating());
    // Spinner and text side by side, centred as a group.
    QCOMPARE(label->x(), spinner->geometry().right() + 1);
    const int left = spinner->x();
    const int right = p->boxFrame().width() - (label->geometry().right() + 1);
    // An odd remainder cannot be halved in whole pixels, so the two margins may differ by one.
    QVERIFY2(qAbs(left - right) <= 1, qPrintable(u"%1 vs %2"_s.arg(left).arg(right)));
}

void TestProgressView::classFormsChooseTypeAndAutoHide_data()
{
    // The form number selects one showInView() call in the switch of the test body. The rows pin
    // the defaults: without an explicit flag type 0 hides by itself and type 1 stays, while the
    // last two rows override this.
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("delegated");
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("content") << 0 << 0 << false << true;
    QTest::newRow("content, delegate") << 1 << 0 << true << true;
    QTest::newRow("type 0") << 2 << 0 << false << true;
    QTest::newRow("type 1") << 3 << 1 << false << false;
    QTest::newRow("type 1, delegate") << 4 << 1 << true << false;
    QTest::newRow("type 0, no auto-hide") << 5 << 0 << true << false;
    QTest::newRow("type 1, auto-hide") << 6 << 1 << true << true;
}

void TestProgressView::classFormsChooseTypeAndAutoHide()
{
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(bool, delegated);
    QFETCH(bool, autoHide);
    DismissDelegate d;
    QWidget* v = m_phone->view();
    const QString t = u"提示"_s;
    ZQProgressView* p = nullptr;
    switch (form) {
    case 0: p = ZQProgressView::showInView(v, t); break;
    case 1: p = ZQProgressView::showInView(v, t, &d); break;
    case 2: p = ZQProgressView::showInView(v, t, 0); break;
    case 3: p = ZQProgressView::showInView(v, t, 1); break;
    case 4: p = ZQProgressView::showInView(v, t, 1, &d); break;
    case 5: p = ZQProgressView::showInView(v, t, 0, &d, false); break;
    case 6: p = ZQProgressView::showInView(v, t, 1, &d, true); break;
    }
    // Also catches a row whose form has no case in the switch, as p would then still be null.
    QVERIFY(p);
    QCOMPARE(p->progressType(), type);
    QCOMPARE(p->delegate() != nullptr, delegated);
    QCOMPARE(p->isAutoHideRunning(), autoHide);
    QVERIFY(p->isVisible());
}

void TestProgressView::hidesAtTheThirdTick()
{
    QPointer<ZQProgressView> p = ZQProgressView::showInView(m_phone->view(), u"已复制"_s);
    // The first tick came with the show; the second leaves it up.
    p->autoHideTick();
    QVERIFY(!p->isHiding());
    QVERIFY(p->isAutoHideRunning());
    p->autoHideTick();
    QVERIFY(p->isHiding());
    QVERIFY(!p->isAutoHideRunning());
    QTRY_VERIFY(p.isNull());
}

void TestProgressView::textOnlyGoesByItself()
{
    // The loading overlay is the control: it shares the view with the note and has to outlive the
    // note's timer.
    QPointer<ZQProgressView> loading = ZQProgressView::showInView(m_phone->view(), u"网络连接中"_s, 1);
    QPointer<ZQProgressView> note = ZQProgressView::showInView(m_phone->view(), u"已复制"_s, 0);
    // Waits for the real timer and the fade after it, hence a limit above the 5 seconds
    // QTRY_VERIFY allows by default.
    QTRY_VERIFY_WITH_TIMEOUT(note.isNull(), 6000);
    QVERIFY(loading && loading->isVisible() && !loading->isHiding());
}

void TestProgressView::hideTellsDelegateAsTheFadeStarts()
{
    DismissDelegate d;
    QPointer<ZQProgressView> p = ZQProgressView::showInView(m_phone->view(), u"加载中"_s, 1, &d);
    p->hide();
    // Checked with no event loop in between, so the delegate has to be called from within hide()
    // and not when the fade ends.
    QCOMPARE(d.dismissed.size(), 1);
    QCOMPARE(d.dismissed.first().data(), p.data());
    QCOMPARE(d.hidingWhenTold, QList<bool>{true});
    QVERIFY(p->isVisible());
    // A second hide() during the fade must neither tell the delegate again nor keep the overlay
    // from going away.
    p->hide();
    QCOMPARE(d.dismissed.size(), 1);
    QTRY_VERIFY(p.isNull());
}

void TestProgressView::hideForView()
{
    QWidget* v = m_phone->view();
    // With no overlay present, or with no view at all, the call has to do nothing.
    ZQProgressView::hideForView(v);
    ZQProgressView::hideForView(nullptr);
    QVERIFY(v->findChildren<ZQProgressView*>().isEmpty());

    auto* inner = new QWidget(v);
    inner->setGeometry(0, 0, 320, 200);
    inner->show();
    QPointer<ZQProgressView> a = ZQProgressView::showInView(v, u"一"_s, 1);
    QPointer<ZQProgressView> b = ZQProgressView::showInView(v, u"二"_s, 1);
    // Sits on a child of v, not on v itself. hideForView(v) must end both overlays directly on v
    // and leave this one alone.
    QPointer<ZQProgressView> nested = ZQProgressView::showInView(inner, u"三"_s, 1);
    ZQProgressView::hideForView(v);
    QVERIFY(a->isHiding());
    QVERIFY(b->isHiding());
    QVERIFY(!nested->isHiding());
    QTRY_VERIFY(a.isNull() && b.isNull());
    QVERIFY(nested);
}

void TestProgressView::hidesWhileItsViewIsCovered_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("loading, hidden for its view") << 1;
    QTest::newRow("note, hidden by its timer") << 0;
}

void TestProgressView::hidesWhileItsViewIsCovered()
{
    // A pushed or presented screen hides the view below it; an overlay that
    // is told to go meanwhile must not come back with the view.
    QFETCH(int, type);
    QWidget* v = m_phone->view();
    DismissDelegate d;
    QPointer<ZQProgressView> p = ZQProgressView::showInView(v, u"网络连接中"_s, type, &d);
    // Hidden before the overlay is told to go, so the fade has to run to its end and destroy the
    // overlay while nothing is visible.
    v->hide();
    if (type == 1) {
        ZQProgressView::hideForView(v);
    } else {
        // Together with the tick made on showing, these two reach the third tick, which hides the
        // note.
        p->autoHideTick();
        p->autoHideTick();
    }
    QCOMPARE(d.dismissed.size(), 1);
    QTRY_VERIFY(p.isNull());
    // Showing a parent in Qt brings back children that were not hidden explicitly, so a leftover
    // overlay would reappear here.
    v->show();
    QVERIFY(v->findChildren<ZQProgressView*>().isEmpty());
}

void TestProgressView::fadesIn()
{
    ZQProgressView* p = ZQProgressView::showInView(m_phone->view(), u"加载中"_s, 1);
    // Read before the event loop runs again, while the fade has yet to bring the overlay to full
    // opacity.
    QVERIFY(p->alpha() < 1.0);
    QTRY_COMPARE(p->alpha(), 1.0);
}

void TestProgressView::blocksTouches()
{
    auto* below = new QPushButton(u"下面"_s, m_phone->view());
    below->setGeometry(20, 20, 120, 40);
    below->show();
    int taps = 0;
    connect(below, &QPushButton::clicked, this, [&taps] { ++taps; });
    QPointer<ZQProgressView> p = ZQProgressView::showInView(m_phone->view(), u"网络连接中"_s, 1);
    // The button was created first, so the overlay lies above it and takes the tap.
    m_phone->tap(below);
    QCOMPARE(taps, 0);
    ZQProgressView::hideForView(m_phone->view());
    QTRY_VERIFY(p.isNull());
    // The same tap has to arrive once the overlay is gone. This shows that the first one was
    // stopped by the overlay and not by a wrong position.
    m_phone->tap(below);
    QCOMPARE(taps, 1);
}

void TestProgressView::changesFromAnotherThread()
{
    // Auto-hide is off, so the overlay cannot destroy itself while the worker still uses the plain
    // pointer.
    ZQProgressView* p = ZQProgressView::showInView(m_phone->view(), u"短"_s, 0, nullptr, false);
    const int before = p->boxFrame().width();
    const QString longText = u"网络连接中，请稍候，正在为您处理"_s;
    QThread* worker = QThread::create([p, longText] {
        p->setContentString(longText);
        p->setProgressType(1);
    });
    worker->start();
    // The main thread blocks here without running its event loop. A setter that waited for the
    // main thread would hang the worker until this limit fails the test.
    QVERIFY(worker->wait(10000));
    delete worker;
    // The new values may be applied only when the main event loop runs, so they are polled instead
    // of compared at once.
    QTRY_COMPARE(p->contentString(), longText);
    QTRY_COMPARE(p->progressType(), 1);
    QVERIFY(p->boxFrame().width() > before);
    // 20 of margin plus 20 for the spinner. Both changes must have reached the layout, since the
    // text alone would give only 20 more than its measured width.
    QCOMPARE(p->boxFrame().width(), measured(longText) + 40);
}

QTEST_MAIN(TestProgressView)
#include "tst_progressview.moc"
