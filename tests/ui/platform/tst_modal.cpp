/*
 * Checks how screens are presented over others and dismissed again. The fixture shows a navigation
 * stack with one screen, A, in a real window; the tests present recording screens on it, and these
 * write their hooks to one shared log. After each step the tests compare that log, the presenter's
 * list of presented screens and the visibility of the modal layer. Links and lists change at the
 * moment of the call, the closing hooks and callbacks come when a slide ends, and dismissed
 * screens are deleted later still, which is why those checks wait.
 */
#include "recordingcontroller.h"

#include "platform/ui/modalpresenter.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestModal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void presentAndDismiss_data();
    void presentAndDismiss();
    void dismissFromTheBottomTakesAllAbove();
    void dismissTarget_data();
    void dismissTarget();
    void presentingTwiceStacksOnTop();
    void dismissAllFromRoot_data();
    void dismissAllFromRoot();
    void modalDiesWithItsPresenter();
    void invalidRequestsAreRefused();

private:
    // The new screen has no parent. The tests hand it to a present or push call, or make it the
    // root of a stack, and hold no ownership themselves.
    RecordingController* screen(const QString& name) { return new RecordingController(name, &m_log); }
    // Names run from the bottom modal screen to the top one.
    QStringList modalNames() const
    {
        QStringList names;
        for (UIViewController* c : m_window->modalPresenter()->presentedControllers())
            names << c->objectName();
        return names;
    }
    std::unique_ptr<PhoneWindow> m_window;
    QPointer<UINavigationController> m_nav;
    QPointer<RecordingController> m_a;
    QStringList m_log;
};

void TestModal::init()
{
    m_log.clear();
    m_window = std::make_unique<PhoneWindow>();
    m_a = screen(u"A"_s);
    m_nav = new UINavigationController(m_a);
    m_window->setRootViewController(m_nav);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Drops what A logged while loading and appearing, so the tests start with an empty log.
    m_log.clear();
}

void TestModal::cleanup() { m_window.reset(); }

void TestModal::presentAndDismiss_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("immediate") << false;
    QTest::newRow("animated") << true;
}

// Runs one full cycle. In the animated row the log is checked twice per direction: the "will" part
// right after the call and the whole list when the slide is over. Without animation the whole list
// must be there as soon as the call returns.
void TestModal::presentAndDismiss()
{
    QFETCH(bool, animated);
    QWidget* layer = m_window->modalLayer();
    // Guarded, because the last checks wait for the screen's deletion and a plain pointer could
    // not tell.
    QPointer<RecordingController> m = screen(u"M"_s);
    int presented = 0;
    m_a->presentViewController(m, animated, [&presented] { ++presented; });

    const QStringList will{u"M:load"_s, u"A:willDisappear"_s, u"M:willAppear"_s};
    const QStringList did = will + QStringList{u"A:didDisappear"_s, u"M:didAppear"_s};
    QCOMPARE(m_log, animated ? will : did);
    // Both links are in place while the slide is still running; they do not wait for the end.
    QCOMPARE(m_a->presentedViewController(), m.data());
    QCOMPARE(m->presentingViewController(), m_a.data());
    QCOMPARE(modalNames(), QStringList{u"M"_s});
    if (animated) {
        QCOMPARE(presented, 0);
        // Slides up from below the screen.
        QVERIFY(m->view()->y() > 0);
        QTRY_COMPARE(presented, 1);
    }
    QCOMPARE(presented, 1);
    QCOMPARE(m_log, did);
    QCOMPARE(layer->geometry(), PhoneScreen::applicationFrame());
    QVERIFY(layer->isVisible());
    QCOMPARE(m->view()->parentWidget(), layer);
    QCOMPARE(m->view()->geometry(), QRect(0, 0, 320, PhoneScreen::applicationFrame().height()));
    QVERIFY(m->view()->isVisible());
    QVERIFY(!m_a->view()->isVisible());   // covered, hence hidden

    m_log.clear();
    int dismissed = 0;
    m_a->dismissViewControllerAnimated(animated, [&dismissed] { ++dismissed; });
    const QStringList back{u"M:willDisappear"_s, u"A:willAppear"_s};
    const QStringList backDid = back + QStringList{u"M:didDisappear"_s, u"A:didAppear"_s};
    QCOMPARE(m_log, animated ? back : backDid);
    // The screen is marked as closing and has left the list, but the object is still alive and may
    // be used until the event loop deletes it.
    QVERIFY(m->isClosing());
    QVERIFY(modalNames().isEmpty());
    QVERIFY(m_a->view()->isVisible());
    QTRY_COMPARE(dismissed, 1);
    QCOMPARE(m_log, backDid);
    QVERIFY(!layer->isVisible());
    QCOMPARE(m_a->presentedViewController(), nullptr);
    QTRY_VERIFY(m.isNull());
    // The callback must not run a second time when the screen is finally deleted.
    QCOMPARE(dismissed, 1);
}

void TestModal::dismissFromTheBottomTakesAllAbove()
{
    QPointer<RecordingController> m = screen(u"M"_s);
    QPointer<RecordingController> n = screen(u"N"_s);
    m_a->presentViewController(m, false);
    m->presentViewController(n, false);
    QCOMPARE(modalNames(), QStringList({u"M"_s, u"N"_s}));
    QVERIFY(!m->view()->isVisible());
    m_log.clear();

    m_a->dismissViewControllerAnimated(true);
    // The covered middle screen had disappeared already: only the top one
    // leaves visibly, and the root comes back.
    QCOMPARE(m_log, QStringList({u"N:willDisappear"_s, u"A:willAppear"_s}));
    QVERIFY(!m->view()->isVisible());
    // Two entries came with the call and two come when the slide ends. M adds none, although it is
    // dismissed too.
    QTRY_COMPARE(m_log.size(), 4);
    QCOMPARE(m_log.mid(2), QStringList({u"N:didDisappear"_s, u"A:didAppear"_s}));
    QTRY_VERIFY(m.isNull() && n.isNull());
    QVERIFY(!m_window->modalLayer()->isVisible());
}

// The caller column names the screen that is asked to dismiss; remaining lists the modal screens
// left afterwards.
void TestModal::dismissTarget_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QStringList>("remaining");
    // A presents the stack P (root S); S presents N.
    QTest::newRow("presenter of the stack") << u"A"_s << QStringList{};
    QTest::newRow("the presented stack") << u"P"_s << QStringList{};
    // S has presented N itself, so the request takes N away and leaves S, with its stack P, on
    // screen.
    QTest::newRow("screen inside the stack, presenting") << u"S"_s << QStringList{u"P"_s};
    // N has presented nothing, so the request applies to N itself. The outcome is the same as in
    // the row above.
    QTest::newRow("top screen itself") << u"N"_s << QStringList{u"P"_s};
}

void TestModal::dismissTarget()
{
    QFETCH(QString, caller);
    QFETCH(QStringList, remaining);
    RecordingController* s = screen(u"S"_s);
    auto* p = new UINavigationController(s);
    // modalNames() lists object names, and a plain navigation controller has to be given one here.
    p->setObjectName(u"P"_s);
    RecordingController* n = screen(u"N"_s);
    m_a->presentViewController(p, false);
    s->presentViewController(n, false);
    QCOMPARE(modalNames(), QStringList({u"P"_s, u"N"_s}));
    // The search for the visible screen does not stop at the stack's own top S but goes on to N,
    // which covers it.
    QCOMPARE(p->visibleViewController(), n);

    QHash<QString, UIViewController*> byName{{u"A"_s, m_a}, {u"P"_s, p}, {u"S"_s, s}, {u"N"_s, n}};
    byName[caller]->dismissViewControllerAnimated(false);
    QCOMPARE(modalNames(), remaining);
    if (remaining.isEmpty()) {
        QVERIFY(m_a->view()->isVisible());
        QCOMPARE(m_log.last(), u"A:didAppear"_s);
    } else {
        QVERIFY(s->view()->isVisible());
        QCOMPARE(m_log.last(), u"S:didAppear"_s);
    }
}

// A already presents M when it is asked to present N. The request passes to the top of the pile: M
// becomes N's presenter, and M, not A, gets the disappear hooks.
void TestModal::presentingTwiceStacksOnTop()
{
    RecordingController* m = screen(u"M"_s);
    RecordingController* n = screen(u"N"_s);
    m_a->presentViewController(m, false);
    m_log.clear();
    m_a->presentViewController(n, false);
    QCOMPARE(n->presentingViewController(), m);
    QCOMPARE(modalNames(), QStringList({u"M"_s, u"N"_s}));
    QCOMPARE(m_log, QStringList({u"N:load"_s, u"M:willDisappear"_s, u"N:willAppear"_s, u"M:didDisappear"_s,
                                 u"N:didAppear"_s}));
}

void TestModal::dismissAllFromRoot_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("animated");
    // With nothing presented the call must be harmless: no hooks and no animation, even though one
    // is asked for.
    QTest::newRow("none") << 0 << true;
    QTest::newRow("one, immediate") << 1 << false;
    QTest::newRow("three, animated") << 3 << true;
}

void TestModal::dismissAllFromRoot()
{
    QFETCH(int, depth);
    QFETCH(bool, animated);
    UIViewController* presenter = m_a;
    for (int i = 0; i < depth; ++i) {
        RecordingController* c = screen(u"M%1"_s.arg(i));
        presenter->presentViewController(c, false);
        // Each screen presents the next, so depth 3 gives the chain A, M0, M1, M2.
        presenter = c;
    }
    m_log.clear();
    UIViewController::dismissAllModalsFromRoot(animated);
    QVERIFY(modalNames().isEmpty());
    // The layer stays up until the slide is over, so its visibility can be checked only after the
    // wait.
    QTRY_VERIFY(!m_window->modalPresenter()->isAnimating());
    QVERIFY(!m_window->modalLayer()->isVisible());
    QVERIFY(m_a->view()->isVisible());
    if (depth > 0)
        QCOMPARE(m_log.last(), u"A:didAppear"_s);
    else
        QVERIFY(m_log.isEmpty());
}

void TestModal::modalDiesWithItsPresenter()
{
    RecordingController* b = screen(u"B"_s);
    m_nav->pushViewController(b, false);
    QPointer<RecordingController> m = screen(u"M"_s);
    b->presentViewController(m, false);
    // The modal screen hides the whole navigation view, so B is popped while it is out of sight.
    QVERIFY(!m_nav->view()->isVisible());
    // Popping the covered presenter takes its modal screen along; the
    // window must not stay covered by an empty layer.
    m_nav->popViewControllerAnimated(false);
    QTRY_VERIFY(m.isNull());
    QVERIFY(modalNames().isEmpty());
    QVERIFY(!m_window->modalLayer()->isVisible());
    QVERIFY(m_a->view()->isVisible());
}

void TestModal::invalidRequestsAreRefused()
{
    // The expected warning has to be announced before the call that gives it.
    QTest::ignoreMessage(QtWarningMsg, "ModalPresenter: cannot present this screen");
    m_a->presentViewController(nullptr, false);
    QTest::ignoreMessage(QtWarningMsg, "ModalPresenter: cannot present this screen");
    // A is the screen on display, so presenting it on itself is refused like a null pointer.
    m_a->presentViewController(m_a, false);
    QTest::ignoreMessage(QtWarningMsg, "UIViewController: nothing to dismiss from RecordingController");
    bool called = false;
    // A refused dismissal does not run its callback, so code that waits for the callback will wait
    // in vain.
    m_a->dismissViewControllerAnimated(false, [&called] { called = true; });
    QVERIFY(!called);
    QVERIFY(modalNames().isEmpty());
    QVERIFY(m_log.isEmpty());
}

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
