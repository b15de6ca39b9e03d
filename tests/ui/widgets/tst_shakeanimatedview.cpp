/*
 * Checks the two-icon shake animation of ZQShakeAnimatedView: which image each step shows, how far
 * it rises, and how play(), stop() and the step timer share one counter. Most tests call step() or
 * play() directly and read the result without an event loop, so the timer cannot interfere; only
 * timerSteps() waits for real ticks. The views live on the stack and are not shown.
 */
#include "platform/ui/uiimageview.h"
#include "widgets/zqshakeanimatedview.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// The centre in the parent's coordinates. Integer halving drops half a pixel for odd sizes, so a
// width of 85 gives 42; this is why the checks allow a difference of one.
QPoint centreOf(const QWidget* w)
{
    return {w->x() + w->width() / 2, w->y() + w->height() / 2};
}
} // namespace

class TestShakeAnimatedView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frames_data();
    void frames();
    void placedInFrame_data();
    void placedInFrame();
    void playTwiceKeepsOneTimer();
    void stopKeepsTheFrameAndPlayGoesOn();
    void timerSteps();
};

void TestShakeAnimatedView::frames_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("y");
    // Centres at x 53 and 178; y 53 less the rise of the step.
    QTest::newRow("created") << 0 << 0 << 1 << 53;
    QTest::newRow("step 1") << 1 << 1 << 1 << 53;
    QTest::newRow("step 2") << 2 << 2 << 2 << 52;
    QTest::newRow("step 3") << 3 << 3 << 3 << 49;
    QTest::newRow("reset keeps step 3") << 4 << 0 << 3 << 49;
    QTest::newRow("next cycle") << 5 << 1 << 1 << 53;
}

void TestShakeAnimatedView::frames()
{
    QFETCH(int, steps);
    QFETCH(int, count);
    QFETCH(int, frame);
    QFETCH(int, y);
    ZQShakeAnimatedView view;
    QCOMPARE(view.size(), QSize(224, 107));
    for (int i = 0; i < steps; ++i)
        view.step();
    QCOMPARE(view.count(), count);
    QCOMPARE(view.leftImageView()->image().name(), u"common_shake_icon_left_%1.png"_s.arg(frame));
    QCOMPARE(view.rightImageView()->image().name(), u"common_shake_icon_right_%1.png"_s.arg(frame));
    QVERIFY(!view.leftImageView()->image().isNull());
    QCOMPARE(view.leftImageView()->size(), view.leftImageView()->image().size());
    QCOMPARE(view.rightImageView()->size(), view.rightImageView()->image().size());
    QVERIFY(qAbs(centreOf(view.leftImageView()).x() - 53) <= 1);
    QVERIFY(qAbs(centreOf(view.rightImageView()).x() - 178) <= 1);
    QVERIFY(qAbs(centreOf(view.leftImageView()).y() - y) <= 1);
    QVERIFY(qAbs(centreOf(view.rightImageView()).y() - y) <= 1);
    // Exact on purpose: with the tolerance of one above, the 53 of step 1 and the 52 of step 2
    // could not be told apart.
    QCOMPARE(view.leftImageView()->y() + view.leftImageView()->height() / 2, y);
}

void TestShakeAnimatedView::placedInFrame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("geometry");
    // The view keeps its size of 224 by 107 and is centred in the frame: (320 - 224) / 2 is 48,
    // and 100 + (200 - 107) / 2 is 146.
    QTest::newRow("larger") << QRect(0, 100, 320, 200) << QRect(48, 146, 224, 107);
    QTest::newRow("odd differences") << QRect(10, 10, 225, 108) << QRect(10, 10, 224, 107);
    QTest::newRow("offset") << QRect(5, 7, 228, 111) << QRect(7, 9, 224, 107);
    // A frame that is too small gives negative offsets, rounded toward zero: (50 - 107) / 2 is
    // -28.
    QTest::newRow("smaller") << QRect(0, 0, 100, 50) << QRect(-62, -28, 224, 107);
}

void TestShakeAnimatedView::placedInFrame()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, geometry);
    ZQShakeAnimatedView view(frame);
    QCOMPARE(view.geometry(), geometry);
}

void TestShakeAnimatedView::playTwiceKeepsOneTimer()
{
    ZQShakeAnimatedView view;
    view.play();
    view.play();
    const auto timers = view.findChildren<QTimer*>(u"shakeStepTimer"_s);
    // No event loop has run since the second play(), so a replaced timer that was merely scheduled
    // for deletion would still be found and counted.
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.first()->isActive());
    QCOMPARE(timers.first()->interval(), 500);
    // Each play ticked at once.
    QCOMPARE(view.count(), 2);
    view.stop();
    // The timer must be gone as soon as stop() returns, not just inactive.
    QVERIFY(view.findChildren<QTimer*>(u"shakeStepTimer"_s).isEmpty());
}

void TestShakeAnimatedView::stopKeepsTheFrameAndPlayGoesOn()
{
    ZQShakeAnimatedView view;
    view.play();
    view.step();
    QCOMPARE(view.count(), 2);
    view.stop();
    QVERIFY(!view.isPlaying());
    QCOMPARE(view.leftImageView()->image().name(), u"common_shake_icon_left_2.png"_s);
    // play() makes a step at once and goes on from count 2, which gives frame 3. Had stop() reset
    // the count, frame 1 would appear.
    view.play();
    QCOMPARE(view.leftImageView()->image().name(), u"common_shake_icon_left_3.png"_s);
}

void TestShakeAnimatedView::timerSteps()
{
    ZQShakeAnimatedView view;
    view.play();
    // play() itself accounts for count 1, so 2 and 3 can only come from the timer.
    QTRY_COMPARE(view.count(), 2);
    QTRY_COMPARE(view.count(), 3);
}

QTEST_MAIN(TestShakeAnimatedView)
#include "tst_shakeanimatedview.moc"
