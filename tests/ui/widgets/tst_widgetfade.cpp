/*
 * Checks that WidgetFade puts an opacity effect on a widget for the length of a fade, removes it
 * at the end, and reuses it when a stopped fade is started again.
 */
#include "widgets/widgetfade.h"

#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestWidgetFade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fadeEndsWithoutEffect_data();
    void fadeEndsWithoutEffect();
    void restartKeepsOneEffect();
};

void TestWidgetFade::fadeEndsWithoutEffect_data()
{
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("to");
    QTest::newRow("in") << qreal(0.0) << qreal(1.0);
    QTest::newRow("out") << qreal(1.0) << qreal(0.0);
}

// The effect would misplace the widget in rendered images: it must go once
// the fade is over.
void TestWidgetFade::fadeEndsWithoutEffect()
{
    QFETCH(qreal, from);
    QFETCH(qreal, to);
    QWidget w;
    w.resize(50, 50);
    w.show();
    auto* fade = new WidgetFade(&w, 50);
    QSignalSpy finished(fade, &WidgetFade::finished);
    // Without an effect the opacity reads as 1.0. The same holds after the fade, even for the row
    // that fades out to 0.0.
    QCOMPARE(fade->opacity(), 1.0);
    fade->start(from, to);
    QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(w.graphicsEffect()));
    QCOMPARE(fade->opacity(), from);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(w.graphicsEffect(), nullptr);
    QCOMPARE(fade->opacity(), 1.0);
}

void TestWidgetFade::restartKeepsOneEffect()
{
    QWidget w;
    w.show();
    // Long enough that the fade cannot finish during the test.
    auto* fade = new WidgetFade(&w, 10000);
    QSignalSpy finished(fade, &WidgetFade::finished);
    fade->start(0.0, 1.0);
    QGraphicsEffect* first = w.graphicsEffect();
    fade->stop();
    // stop() is not an end: it sends no finished signal and leaves the effect in place for the
    // next start().
    QCOMPARE(finished.count(), 0);
    QCOMPARE(w.graphicsEffect(), first);
    // Starting from the current opacity avoids a jump. No event loop has run, so it is still the
    // 0.0 of the first start.
    fade->start(fade->opacity(), 0.0);
    QCOMPARE(w.graphicsEffect(), first);
    QCOMPARE(fade->opacity(), 0.0);
}

QTEST_MAIN(TestWidgetFade)
#include "tst_widgetfade.moc"
