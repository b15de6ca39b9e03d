/*
 * Checks the navigation stack and its bar: pushing and popping, hiding the bar, and the bar's
 * items and background. The fixture shows a stack with the single screen A, and recording screens
 * write their load, appear and disappear hooks to a shared log. A transition has two stages, and
 * the tests look at both. The stack, the title and the "will" hooks change within the call, while
 * the "did" hooks and the final positions follow when the slide ends. Popped screens are deleted
 * later from the event loop.
 */
#include "recordingcontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiimage.h"
#include "platform/ui/uinavigationbar.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void transitions_data();
    void transitions();
    void invalidPushIsIgnored();
    void popAtRootDoesNothing();
    void pushDuringAnimationFinishesTheFirstOne();
    void changesWhileOffScreenRunNoHooks();
    void barHiddenAndShown_data();
    void barHiddenAndShown();
    void barShowsTopScreensItems();
    void barDrawsItsPicture_data();
    void barDrawsItsPicture();

private:
    RecordingController* screen(const QString& name)
    {
        return new RecordingController(name, &m_log);
    }
    // Names run from the root to the top screen.
    QStringList stackNames() const
    {
        QStringList names;
        for (UIViewController* c : m_nav->viewControllers())
            names << c->objectName();
        return names;
    }
    std::unique_ptr<PhoneWindow> m_window;
    QPointer<UINavigationController> m_nav;
    QStringList m_log;
};

void TestNavigation::init()
{
    m_log.clear();
    m_window = std::make_unique<PhoneWindow>();
    m_nav = new UINavigationController(screen(u"A"_s));
    m_window->setRootViewController(m_nav);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // This also tests that the root screen loads once and gets its appear hooks in the right order
    // when the window is shown.
    QCOMPARE(m_log, QStringList({u"A:load"_s, u"A:willAppear"_s, u"A:didAppear"_s}));
    m_log.clear();
}

void TestNavigation::cleanup()
{
    m_window.reset();
    // The search path is shared by the whole process, and barDrawsItsPicture() points it at a
    // directory that is gone when the test ends. Doing this in cleanup() covers tests that fail
    // halfway too.
    UIImage::setSearchPath({});
}

// Builds each operation twice, immediate and animated. Both variants end with the same log; they
// differ in atCall, which for an animated row holds just the part up to the "will" hooks.
void TestNavigation::transitions_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QStringList>("atCall");     // log right after the call
    QTest::addColumn<QStringList>("atEnd");      // log once the transition is over
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<QStringList>("deleted");

    // Every row starts from the stack A, B, C, D with D on top.
    const QStringList pushWill{u"E:load"_s, u"D:willDisappear"_s, u"E:willAppear"_s};
    const QStringList pushAll = pushWill + QStringList{u"D:didDisappear"_s, u"E:didAppear"_s};
    // D is on top in every row, so it is the one that leaves. Screens between D and the target
    // were hidden already and log nothing: popToRoot deletes B and C as well, but their names do
    // not occur in the log.
    auto back = [](const QString& to) {
        return QStringList{u"D:willDisappear"_s, to + u":willAppear"_s};
    };
    auto backAll = [&](const QString& to) {
        return back(to) + QStringList{u"D:didDisappear"_s, to + u":didAppear"_s};
    };
    for (bool animated : {false, true}) {
        const char* tag = animated ? "animated" : "immediate";
        QTest::addRow("push %s", tag) << u"push"_s << animated << (animated ? pushWill : pushAll) << pushAll
                                      << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s} << QStringList{};
        QTest::addRow("pop %s", tag) << u"pop"_s << animated << (animated ? back(u"C"_s) : backAll(u"C"_s))
                                     << backAll(u"C"_s) << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                     << QStringList{u"D"_s};
        // The deleted names are in stack order, from the bottom up: B, C, D.
        QTest::addRow("popToRoot %s", tag)
            << u"popToRoot"_s << animated << (animated ? back(u"A"_s) : backAll(u"A"_s)) << backAll(u"A"_s)
            << QStringList{u"A"_s} << QStringList{u"B"_s, u"C"_s, u"D"_s};
        QTest::addRow("popTo %s", tag) << u"popTo"_s << animated
                                       << (animated ? back(u"B"_s) : backAll(u"B"_s)) << backAll(u"B"_s)
                                       << QStringList{u"A"_s, u"B"_s} << QStringList{u"C"_s, u"D"_s};
    }
}

// Performs the row's operation and checks it three times: right after the call, when the slide is
// over, and once the event loop has deleted the popped screens.
void TestNavigation::transitions()
{
    QFETCH(QString, op);
    QFETCH(bool, animated);
    QFETCH(QStringList, atCall);
    QFETCH(QStringList, atEnd);
    QFETCH(QStringList, stack);
    QFETCH(QStringList, deleted);

    // Guarded pointers, so that the end of the test can tell deleted screens from living ones.
    QHash<QString, QPointer<UIViewController>> byName;
    byName[u"A"_s] = m_nav->topViewController();
    for (const QString& name : {u"B"_s, u"C"_s, u"D"_s}) {
        RecordingController* c = screen(name);
        byName[name] = c;
        m_nav->pushViewController(c, false);
    }
    // Building the stack has logged many hooks of its own; they are dropped before the operation
    // under test.
    m_log.clear();

    QList<UIViewController*> removed;
    if (op == u"push") {
        RecordingController* e = screen(u"E"_s);
        byName[u"E"_s] = e;
        m_nav->pushViewController(e, animated);
    } else if (op == u"pop") {
        // A pop returns one screen. Wrapping it in a list lets it share the checks with the
        // operations that return several.
        removed = {m_nav->popViewControllerAnimated(animated)};
    } else if (op == u"popToRoot") {
        removed = m_nav->popToRootViewControllerAnimated(animated);
    } else {
        removed = m_nav->popToViewController(byName[u"B"_s], animated);
    }
    QCOMPARE(m_log, atCall);
    // Stack and title already show the final state here, even if the views are still moving.
    QCOMPARE(stackNames(), stack);
    QCOMPARE(m_nav->navigationBar()->title(), stack.last());
    QStringList removedNames;
    for (UIViewController* c : removed) {
        // The screens can still be read here because their deletion is put off; isClosing() marks
        // them as on their way out.
        QVERIFY(c->isClosing());
        removedNames << c->objectName();
    }
    QCOMPARE(removedNames, deleted);
    QCOMPARE(m_nav->isAnimating(), animated);

    UIViewController* top = m_nav->topViewController();
    if (animated) {
        // The incoming view starts beside the visible area and slides in.
        QVERIFY(top->view()->x() != 0);
        QTRY_COMPARE(m_log, atEnd);
    }
    QCOMPARE(m_log, atEnd);
    QCOMPARE(top->view()->pos(), QPoint(0, 0));
    QVERIFY(top->view()->isVisible());
    for (UIViewController* c : m_nav->viewControllers())
        if (c != top)
            QVERIFY2(!c->view()->isVisible(), qPrintable(c->objectName()));

    // Taken-off screens go later, not at once.
    for (const QString& name : deleted)
        QTRY_VERIFY2(byName[name].isNull(), qPrintable(name));
    // The wait above ran the event loop, so a deletion wrongly queued for a remaining screen would
    // have had its chance to show.
    for (const QString& name : stack)
        QVERIFY(!byName[name].isNull());
}

// Two pushes are refused with a warning: a null pointer and a screen that is already in the stack.
// Neither changes the stack or logs a hook.
void TestNavigation::invalidPushIsIgnored()
{
    UIViewController* root = m_nav->topViewController();
    QTest::ignoreMessage(QtWarningMsg, "UINavigationController: cannot push this screen");
    m_nav->pushViewController(nullptr, false);
    QTest::ignoreMessage(QtWarningMsg, "UINavigationController: cannot push this screen");
    m_nav->pushViewController(root, false);
    QCOMPARE(stackNames(), QStringList{u"A"_s});
    QVERIFY(m_log.isEmpty());
}

// Each way of popping is tried where there is nothing to take off: a single pop at the root, a pop
// to the root and a pop to the screen already on top. They return null or an empty list, and no
// animation starts although the first call asks for one.
void TestNavigation::popAtRootDoesNothing()
{
    QCOMPARE(m_nav->popViewControllerAnimated(true), nullptr);
    QVERIFY(m_nav->popToRootViewControllerAnimated(false).isEmpty());
    QVERIFY(m_nav->popToViewController(m_nav->topViewController(), false).isEmpty());
    QCOMPARE(stackNames(), QStringList{u"A"_s});
    QVERIFY(m_log.isEmpty());
    QVERIFY(!m_nav->isAnimating());
}

void TestNavigation::pushDuringAnimationFinishesTheFirstOne()
{
    m_nav->pushViewController(screen(u"B"_s), true);
    m_nav->pushViewController(screen(u"C"_s), true);
    const QStringList first{u"B:load"_s, u"A:willDisappear"_s, u"B:willAppear"_s, u"A:didDisappear"_s,
                            u"B:didAppear"_s};
    // Read right after the second push, with no event loop in between. The five entries of the
    // first push are complete, so the second call ended that slide before starting its own, which
    // has logged three so far.
    QCOMPARE(m_log, first + QStringList({u"C:load"_s, u"B:willDisappear"_s, u"C:willAppear"_s}));
    // C's transition logs five entries in all, so the end is reached at 5 + 5 = 10; the two after
    // index 5 + 3 are the closing hooks.
    QTRY_COMPARE(m_log.size(), first.size() + 5);
    QCOMPARE(m_log.mid(first.size() + 3), QStringList({u"B:didDisappear"_s, u"C:didAppear"_s}));
    QCOMPARE(stackNames(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(!m_nav->viewControllers().at(1)->view()->isVisible());
    QCOMPARE(m_nav->topViewController()->view()->pos(), QPoint(0, 0));
}

void TestNavigation::changesWhileOffScreenRunNoHooks()
{
    // A stack that is not shown yet: its screens appear when it does.
    auto* other = new UINavigationController(screen(u"X"_s));
    // Loads the stack's view while it belongs to no window.
    other->view();
    other->pushViewController(screen(u"Y"_s), true);
    QCOMPARE(m_log, QStringList({u"X:load"_s, u"Y:load"_s}));
    // Animation was asked for, but a stack that is off screen changes at once.
    QVERIFY(!other->isAnimating());
    m_log.clear();
    m_window->setRootViewController(other);
    // When the root is replaced, the old screen disappears completely before the new one appears;
    // in a push the hooks of both are interleaved. X is covered by Y and gets none.
    QCOMPARE(m_log, QStringList({u"A:willDisappear"_s, u"A:didDisappear"_s, u"Y:willAppear"_s,
                                 u"Y:didAppear"_s}));
    QTRY_VERIFY(m_nav.isNull());   // the old root goes later
}

void TestNavigation::barHiddenAndShown_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("immediate") << false;
    QTest::newRow("animated") << true;
}

void TestNavigation::barHiddenAndShown()
{
    QFETCH(bool, animated);
    const int frameHeight = PhoneScreen::applicationFrame().height();
    QWidget* top = m_nav->topViewController()->view();
    // A screen's own position stays at (0, 0) inside its container, so it has to be mapped to the
    // stack's view to see where it sits below the bar.
    auto frameOf = [this](QWidget* v) { return QRect(v->mapTo(m_nav->view(), QPoint(0, 0)), v->size()); };
    // The bar takes the top 44 points and the screen gets the rest.
    QCOMPARE(frameOf(top), QRect(0, 44, 320, frameHeight - 44));

    m_nav->setNavigationBarHidden(true, animated);
    QVERIFY(m_nav->isNavigationBarHidden());
    QCOMPARE(m_nav->isAnimating(), animated);
    QTRY_COMPARE(top->mapTo(m_nav->view(), QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(top->height(), frameHeight);
    // While hiding, the bar stays visible until its slide is over, hence the wait.
    QTRY_VERIFY(!m_nav->navigationBar()->isVisible());

    m_nav->setNavigationBarHidden(false, animated);
    // When shown again the bar must be visible at once, since it slides in; this check does not
    // wait.
    QVERIFY(m_nav->navigationBar()->isVisible());
    QTRY_COMPARE(top->mapTo(m_nav->view(), QPoint(0, 0)), QPoint(0, 44));
    QCOMPARE(top->height(), frameHeight - 44);
    QCOMPARE(m_nav->navigationBar()->geometry(), QRect(0, 0, 320, 44));

    // A screen pushed while the bar is hidden gets the full height.
    m_nav->setNavigationBarHidden(true, false);
    m_nav->pushViewController(screen(u"B"_s), animated);
    QTRY_VERIFY(!m_nav->isAnimating());
    QCOMPARE(frameOf(m_nav->topViewController()->view()), QRect(0, 0, 320, frameHeight));
}

// Gives a screen both bar items before it is pushed, then follows them through layout, a title
// change, a tap and the pop that removes them.
void TestNavigation::barShowsTopScreensItems()
{
    RecordingController* b = screen(u"B"_s);
    auto* back = new UIButton;
    back->setTitle(u"返回"_s);
    back->resize(52, 31);
    QPointer<UIButton> backPtr(back);
    b->setLeftBarButtonItem(back);
    auto* right = new QLabel(u"R"_s);
    right->resize(40, 20);
    b->setRightBarButtonItem(right);
    m_nav->pushViewController(b, false);

    UINavigationBar* bar = m_nav->navigationBar();
    QCOMPARE(bar->leftItem(), back);
    QVERIFY(back->isVisible());
    // Items keep their own size, sit 5 points from the side and are centred in height: (44 - 31) /
    // 2 = 6.5, cut to 6. For the label on the right it is (44 - 20) / 2 = 12.
    QCOMPARE(back->geometry(), QRect(5, 6, 52, 31));
    QCOMPARE(right->geometry(), QRect(320 - 5 - 40, 12, 40, 20));
    QCOMPARE(bar->titleLabel()->text(), u"B"_s);
    // The title stays centred on the bar.
    const QRect title = bar->titleLabel()->geometry();
    // QRect::right() is left + width - 1, so for a rectangle centred in 320 points left and right
    // add up to 319.
    QCOMPARE(title.left() + title.right(), 320 - 1);
    QVERIFY(title.left() >= back->geometry().right());

    b->setTitle(u"BB"_s);
    // A title changed while its screen is on top reaches the bar straight away.
    QCOMPARE(bar->title(), u"BB"_s);

    // Tapping the item reaches the screen; popping takes the items away.
    connect(back, &UIButton::tapped, b, [this] { m_nav->popViewControllerAnimated(false); });
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(bar->title(), u"A"_s);
    QCOMPARE(bar->leftItem(), nullptr);
    // The pop ran inside the button's own tapped signal, so the button has to outlive that call;
    // it is deleted afterwards, which the test waits for.
    QTRY_VERIFY(backPtr.isNull());
}

void TestNavigation::barDrawsItsPicture_data()
{
    QTest::addColumn<QSize>("pictureSize");   // in pixels, 2x
    QTest::newRow("as wide as the bar") << QSize(640, 88);
    // 200 pixels are 100 points, less than a third of the bar.
    QTest::newRow("narrow, stretched to 320") << QSize(200, 88);
    // 60 pixels are 30 points, so the picture ends 14 points above the bottom of the bar.
    QTest::newRow("lower than the bar") << QSize(640, 60);
}

void TestNavigation::barDrawsItsPicture()
{
    QFETCH(QSize, pictureSize);
    QTemporaryDir dir;
    QImage picture(pictureSize, QImage::Format_ARGB32);
    picture.fill(QColor(10, 120, 200));
    // The bar is never told which picture to use; it finds this one by its file name.
    QVERIFY(picture.save(dir.filePath(u"common_img_navBar.png"_s)));
    UIImage::setSearchPath(dir.path());

    UINavigationBar bar;
    // Both items may be null; the bar then has just a title.
    bar.setItems(u"T"_s, nullptr, nullptr);
    const QImage shot = bar.grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // Takes points and scales them to the pixels of the shot. The probes stay near the sides, away
    // from the centred title.
    auto at = [&](int x, int y) { return shot.pixelColor(QPoint(x, y) * dpr); };
    QCOMPARE(at(1, 1), QColor(10, 120, 200));
    QCOMPARE(at(318, 1), QColor(10, 120, 200));
    const int pictureHeight = pictureSize.height() / 2;
    QCOMPARE(at(318, pictureHeight - 1), QColor(10, 120, 200));
    // A lower picture is not stretched in height: with 30 points, row 29 still has its colour and
    // row 31 must not.
    if (pictureHeight < 44)
        QVERIFY(at(318, pictureHeight + 1) != QColor(10, 120, 200));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
