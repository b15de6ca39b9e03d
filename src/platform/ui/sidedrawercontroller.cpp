/*
 * Holds two child screens in one view, the left one beneath the center, and shows the left by
 * sliding the center aside. Opening and closing ask the visible center screen first, flip m_open,
 * start the appearance calls and slide; the lambda given to slideCenter ends those calls and tells
 * the same screen the result. A new request first forces a running slide to its end. When the
 * container itself appears or disappears, its view hooks pass that on to the child that
 * shownController returns.
 */
#include "platform/ui/sidedrawercontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QEvent>
#include <QPropertyAnimation>

using namespace Qt::StringLiterals;

namespace {
QPointer<SideDrawerController>& sharedDrawer()
{
    static QPointer<SideDrawerController> drawer;
    return drawer;
}
} // namespace

SideDrawerController::SideDrawerController(UIViewController* center, UIViewController* left, QObject* parent)
    : UIViewController(parent), m_center(center), m_left(left)
{
    for (UIViewController* c : {center, left}) {
        if (!c)
            continue;
        c->setParent(this);
        c->setParentViewControllerInternal(this);
    }
    // The drawer made last is the shared one; the guarded pointer turns null when it is destroyed.
    sharedDrawer() = this;
}

SideDrawerController::~SideDrawerController() { delete m_transition.data(); }

SideDrawerController* SideDrawerController::shared() { return sharedDrawer(); }

void SideDrawerController::loadView()
{
    auto* v = new QWidget;
    v->setObjectName(u"sideDrawer"_s);
    v->resize(PhoneScreen::applicationFrame().size());
    if (m_left) {
        m_left->view()->setParent(v);
        m_left->view()->hide();
    }
    if (m_center) {
        m_center->view()->setParent(v);
        // Changing the parent hides a widget, so the center needs an explicit show.
        m_center->view()->show();
        m_center->view()->raise();
    }
    v->installEventFilter(this);
    setView(v);
    // Reads view(), so it has to come after setView.
    layoutViews();
}

bool SideDrawerController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutViews();
    return UIViewController::eventFilter(watched, event);
}

void SideDrawerController::layoutViews()
{
    const QSize s = view()->size();
    if (m_left)
        m_left->view()->setGeometry(0, 0, s.width(), s.height());
    if (m_center)
        m_center->view()->setGeometry(m_open ? kOpenOffset : 0, 0, s.width(), s.height());
}

UIViewController* SideDrawerController::visibleCenterScreen() const
{
    if (!m_center)
        return nullptr;
    if (auto* nav = qobject_cast<UINavigationController*>(m_center.data()))
        return nav->visibleViewController();
    // Without a navigation controller the visible screen is the end of the chain of presented
    // screens.
    UIViewController* shown = m_center;
    while (shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

SideDrawerDelegate* SideDrawerController::visibleDelegate() const
{
    return dynamic_cast<SideDrawerDelegate*>(visibleCenterScreen());
}

bool SideDrawerController::isAnimating() const
{
    return m_transition && m_transition->state() == QAbstractAnimation::Running;
}

void SideDrawerController::finishTransition()
{
    // Reaching the end time emits finished, so the pending done callback runs inside this call.
    if (m_transition && m_transition->state() != QAbstractAnimation::Stopped)
        m_transition->setCurrentTime(m_transition->totalDuration());
}

void SideDrawerController::toggleLeftPanel()
{
    // Runs before m_open is read, because a delegate called at the end of the slide may open or
    // close the panel itself.
    finishTransition();
    if (m_open)
        closeLeftPanel(true);
    else
        openLeftPanel(true);
}

void SideDrawerController::slideCenter(int toX, bool animated, std::function<void()> done)
{
    QWidget* cv = m_center ? m_center->view() : nullptr;
    // done runs in either case: at once without animation or center view, otherwise when the slide
    // ends.
    if (!cv || !animated) {
        if (cv)
            cv->move(toX, 0);
        done();
        return;
    }
    auto* a = new QPropertyAnimation(cv, "pos", this);
    a->setDuration(kAnimationMs);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(cv->pos());
    a->setEndValue(QPoint(toX, 0));
    connect(a, &QAbstractAnimation::finished, this, std::move(done));
    m_transition = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SideDrawerController::openLeftPanel(bool animated)
{
    finishTransition();
    if (m_open || !m_left || !m_center)
        return false;
    // Held guarded through the slide, so that the screen asked here is the one told afterwards,
    // even if another is visible by then; if it was deleted, the cast yields null and the call is
    // skipped.
    QPointer<UIViewController> screen = visibleCenterScreen();
    if (screen && !screen->allowsSideDrawerOpening())
        return false;
    if (auto* d = dynamic_cast<SideDrawerDelegate*>(screen.data()); d && !d->sideDrawerWillOpenLeftPanel())
        return false;
    m_open = true;
    view();
    // Kept for the lambda, so that the end calls match the begin calls even if the drawer leaves
    // the screen during the slide.
    const bool hooks = isOnScreen();
    if (hooks) {
        m_center->beginAppearanceTransition(false, animated);
        m_left->beginAppearanceTransition(true, animated);
    }
    m_left->view()->show();
    // Below the center, so the panel is uncovered as the center moves off it.
    m_left->view()->lower();
    slideCenter(kOpenOffset, animated, [this, screen, hooks] {
        if (hooks) {
            if (m_left)
                m_left->endAppearanceTransition();
            if (m_center)
                m_center->endAppearanceTransition();
        }
        if (auto* d = dynamic_cast<SideDrawerDelegate*>(screen.data()))
            d->sideDrawerDidOpenLeftPanel();
    });
    return true;
}

bool SideDrawerController::closeLeftPanel(bool animated)
{
    finishTransition();
    if (!m_open)
        return false;
    QPointer<UIViewController> screen = visibleCenterScreen();
    // A veto returns before m_open changes, leaving the panel open.
    if (auto* d = dynamic_cast<SideDrawerDelegate*>(screen.data()); d && !d->sideDrawerWillCloseLeftPanel())
        return false;
    m_open = false;
    const bool hooks = isOnScreen();
    if (hooks) {
        m_left->beginAppearanceTransition(false, animated);
        m_center->beginAppearanceTransition(true, animated);
    }
    slideCenter(0, animated, [this, screen, hooks] {
        // Hidden only now, since it stays in sight until the center has slid back over it.
        if (m_left && m_left->isViewLoaded())
            m_left->view()->hide();
        if (hooks) {
            if (m_center)
                m_center->endAppearanceTransition();
            if (m_left)
                m_left->endAppearanceTransition();
        }
        if (auto* d = dynamic_cast<SideDrawerDelegate*>(screen.data())) {
            d->sideDrawerDidCloseLeftPanel();
            // The delegate may have gone in the call before.
            if (screen)
                d->sideDrawerCenterShown();
        }
    });
    return true;
}

void SideDrawerController::viewWillAppear(bool animated)
{
    // This is the first half of the child's transition; viewDidAppear supplies the matching end,
    // so the child follows the container's timing.
    if (UIViewController* c = shownController())
        c->beginAppearanceTransition(true, animated);
}

void SideDrawerController::viewDidAppear(bool)
{
    if (UIViewController* c = shownController())
        c->endAppearanceTransition();
}

void SideDrawerController::viewWillDisappear(bool animated)
{
    if (UIViewController* c = shownController())
        c->beginAppearanceTransition(false, animated);
}

void SideDrawerController::viewDidDisappear(bool)
{
    if (UIViewController* c = shownController())
        c->endAppearanceTransition();
}
