/*
 * Keeps a stack of screens and slides between their views inside one content widget, below a bar
 * showing the top screen's title and items. A push or pop first ends the running slide, then edits
 * m_stack, then hands both screens to transition(), which pairs the appearance hooks and cleans up
 * when the slide ends. Before the view is loaded a change touches the stack alone, and loadView()
 * later shows whatever is on top. m_barVisible, the points of bar showing, drives the geometry of
 * bar and content through layoutViews().
 */
#include "platform/ui/uinavigationcontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uinavigationbar.h"

#include <QDebug>
#include <QEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

UINavigationController::UINavigationController(UIViewController* root, QObject* parent)
    : UIViewController(parent)
{
    if (root)
        adopt(root);
}

UINavigationController::~UINavigationController()
{
    // Animations point at views that are about to go.
    delete m_transition.data();
    delete m_barAnimation.data();
}

// Takes ownership and clears the closing mark that popToViewController() sets on screens it takes
// off. The bar follows changes of the top screen alone; a covered screen's title is read by
// updateBar() when it is on top again.
void UINavigationController::adopt(UIViewController* controller)
{
    controller->setParent(this);
    controller->setNavigationControllerInternal(this);
    controller->setParentViewControllerInternal(this);
    controller->setClosing(false);
    m_stack.append(controller);
    connect(controller, &UIViewController::titleChanged, this, [this, controller] {
        if (controller == topViewController())
            updateBar();
    });
    connect(controller, &UIViewController::navigationItemsChanged, this, [this, controller] {
        if (controller == topViewController())
            updateBar();
    });
}

void UINavigationController::loadView()
{
    auto* v = new QWidget;
    v->setObjectName(u"navigationView"_s);
    v->resize(PhoneScreen::applicationFrame().size());
    m_content = new QWidget(v);
    m_content->setObjectName(u"navigationContent"_s);
    m_bar = new UINavigationBar(v);
    m_barVisible = m_barHidden ? 0 : PhoneScreen::kNavigationBarHeight;
    m_bar->setVisible(!m_barHidden);
    v->installEventFilter(this);
    setView(v);
    layoutViews();
    if (UIViewController* top = topViewController()) {
        placeView(top);
        top->view()->show();
    }
    updateBar();
}

bool UINavigationController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutViews();
    return UIViewController::eventFilter(watched, event);
}

// The area below the visible part of the bar: a 320 by 460 view with 44 points showing gives (0,
// 44, 320, 416), and a hidden bar gives the whole view.
QRect UINavigationController::contentRect() const
{
    const QWidget* v = const_cast<UINavigationController*>(this)->view();
    return QRect(0, m_barVisible, v->width(), v->height() - m_barVisible);
}

void UINavigationController::layoutViews()
{
    if (!m_content)
        return;
    const QWidget* v = view();
    // The bar keeps its full height and is shifted up by the part not showing: with a height of 44
    // and 20 points visible its top is at -24.
    m_bar->setGeometry(0, m_barVisible - PhoneScreen::kNavigationBarHeight, v->width(),
                       PhoneScreen::kNavigationBarHeight);
    m_content->setGeometry(contentRect());
    // Views that are mid-slide keep their x; every view follows the height.
    for (const auto& c : std::as_const(m_stack)) {
        if (c && c->isViewLoaded()) {
            QWidget* cv = c->view();
            cv->setGeometry(cv->x(), 0, m_content->width(), m_content->height());
        }
    }
}

void UINavigationController::placeView(UIViewController* controller)
{
    QWidget* v = controller->view();
    if (v->parentWidget() != m_content)
        v->setParent(m_content);
    v->setGeometry(0, 0, m_content->width(), m_content->height());
}

QList<UIViewController*> UINavigationController::viewControllers() const
{
    QList<UIViewController*> list;
    for (const auto& c : m_stack)
        if (c)
            list.append(c);
    return list;
}

// Searches from the end and skips entries whose screen was deleted elsewhere, so the next live
// screen below counts as the top. Null when none is left.
UIViewController* UINavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

UIViewController* UINavigationController::visibleViewController() const
{
    UIViewController* shown = presentedViewController();
    if (!shown && topViewController())
        shown = topViewController()->presentedViewController();
    if (!shown)
        return topViewController();
    while (shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

bool UINavigationController::isAnimating() const
{
    return (m_transition && m_transition->state() == QAbstractAnimation::Running)
           || (m_barAnimation && m_barAnimation->state() == QAbstractAnimation::Running);
}

// stop() would not do here: short of the end it emits no finished, and the end hooks and deletions
// set up in transition() would be skipped. Reaching the total duration emits it before this call
// returns.
void UINavigationController::finishTransition()
{
    // A new change waits for nobody: the running one jumps to its end (and
    // runs its end-of-transition work) first.
    if (m_transition && m_transition->state() != QAbstractAnimation::Stopped)
        m_transition->setCurrentTime(m_transition->totalDuration());
}

void UINavigationController::updateBar()
{
    if (!m_bar)
        return;
    UIViewController* top = topViewController();
    if (!top) {
        m_bar->setItems({}, nullptr, nullptr);
        return;
    }
    m_bar->setItems(top->title(), top->leftBarButtonItem(), top->rightBarButtonItem());
}

void UINavigationController::pushViewController(UIViewController* controller, bool animated)
{
    if (!controller || controller == this || viewControllers().contains(controller)) {
        qWarning("UINavigationController: cannot push this screen");
        return;
    }
    // Comes before the stack changes, so the previous slide has hidden its old view and sent its
    // end hooks before new begin hooks go out.
    finishTransition();
    UIViewController* from = topViewController();
    adopt(controller);
    if (!isViewLoaded())
        return;
    transition(from, controller, true, animated, {});
}

UIViewController* UINavigationController::popViewControllerAnimated(bool animated)
{
    const QList<UIViewController*> list = viewControllers();
    if (list.size() < 2)
        return nullptr;
    // With A, B, C on the stack the entry at index 1, B, becomes the top and C is returned. The
    // pointer is good only until the event loop carries out the deferred deletion.
    const QList<UIViewController*> removed = popToViewController(list.at(list.size() - 2), animated);
    return removed.isEmpty() ? nullptr : removed.last();
}

QList<UIViewController*> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    const QList<UIViewController*> list = viewControllers();
    if (list.isEmpty())
        return {};
    return popToViewController(list.first(), animated);
}

// With A, B, C, D on the stack, going to B gives index 1, leaves A and B, and slides from D to B
// while C is hidden at once. A screen that is not on the stack, or is already the top, gives an
// empty list and leaves the stack as it is.
QList<UIViewController*> UINavigationController::popToViewController(UIViewController* controller,
                                                                      bool animated)
{
    finishTransition();
    const QList<UIViewController*> list = viewControllers();
    const qsizetype index = list.indexOf(controller);
    if (index < 0 || index == list.size() - 1)
        return {};
    const QList<UIViewController*> removed = list.mid(index + 1);
    m_stack.clear();
    for (UIViewController* c : list.mid(0, index + 1))
        m_stack.append(c);
    for (UIViewController* c : removed) {
        c->setClosing(true);
        disconnect(c, nullptr, this, nullptr);
    }
    if (!isViewLoaded()) {
        for (UIViewController* c : removed)
            c->deleteLater();
        return removed;
    }
    transition(removed.last(), controller, false, animated, removed);
    return removed;
}

// Puts the new view in place, sends the begin hooks and leaves the rest to finish, which runs at
// once without animation or else when the slide ends. The caller has already changed m_stack,
// since updateBar() reads the top from it.
void UINavigationController::transition(UIViewController* from, UIViewController* to, bool forward,
                                        bool animated, const QList<UIViewController*>& removed)
{
    placeView(to);
    QWidget* toView = to->view();
    QWidget* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // Screens taken off from the middle of the stack were never visible.
    for (UIViewController* c : removed)
        if (c != from && c->isViewLoaded())
            c->view()->hide();

    // Read once and captured by finish, so a begin hook gets its matching end hook even if the
    // stack leaves the screen during the slide.
    const bool hooks = isOnScreen();
    animated = animated && hooks && fromView;
    if (hooks) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    updateBar();
    toView->show();
    if (forward || !fromView)
        toView->raise();
    else
        toView->stackUnder(fromView);

    // The slide outlasts this call and any of these screens may be deleted meanwhile, so finish
    // holds guarded pointers.
    QPointer<UIViewController> fromPtr(from);
    QPointer<UIViewController> toPtr(to);
    QList<QPointer<UIViewController>> removedPtrs;
    for (UIViewController* c : removed)
        removedPtrs.append(c);
    auto finish = [this, fromPtr, toPtr, removedPtrs, hooks] {
        // After an animated push the old view stands a full width to the left. It is hidden and
        // put back at x 0, since layoutViews() would otherwise keep that x.
        if (fromPtr && fromPtr->isViewLoaded() && fromPtr != toPtr) {
            fromPtr->view()->hide();
            fromPtr->view()->move(0, 0);
        }
        if (toPtr && toPtr->isViewLoaded())
            toPtr->view()->move(0, 0);
        if (hooks) {
            if (fromPtr)
                fromPtr->endAppearanceTransition();
            if (toPtr)
                toPtr->endAppearanceTransition();
        }
        for (const auto& c : removedPtrs)
            if (c)
                c->deleteLater();
    };

    if (!animated) {
        finish();
        return;
    }
    const int w = m_content->width();
    auto* group = new QParallelAnimationGroup(this);
    auto slide = [group](QWidget* v, int fromX, int toX) {
        auto* a = new QPropertyAnimation(v, "pos", group);
        a->setDuration(kAnimationMs);
        a->setEasingCurve(QEasingCurve::OutCubic);
        a->setStartValue(QPoint(fromX, 0));
        a->setEndValue(QPoint(toX, 0));
        group->addAnimation(a);
    };
    // With a width of 320 a push moves the new view from 320 to 0 and the old one from 0 to -320;
    // a pop moves them from -320 to 0 and from 0 to 320.
    if (forward) {
        slide(toView, w, 0);
        slide(fromView, 0, -w);
    } else {
        slide(toView, -w, 0);
        slide(fromView, 0, w);
    }
    toView->move(forward ? w : -w, 0);
    connect(group, &QAbstractAnimation::finished, this, finish);
    m_transition = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    if (!m_bar)
        return;   // applied when the view loads
    // Stopping midway emits no finished, so the earlier call's lambda cannot set the bar's
    // visibility against the new target.
    if (m_barAnimation)
        m_barAnimation->stop();
    const int target = hidden ? 0 : PhoneScreen::kNavigationBarHeight;
    m_bar->show();
    if (!animated || !isOnScreen()) {
        m_barVisible = target;
        m_bar->setVisible(!hidden);
        layoutViews();
        return;
    }
    auto* a = new QVariantAnimation(this);
    a->setDuration(kAnimationMs);
    // Starts from the points showing now, so a reversal at 20 goes on from 20 instead of jumping.
    a->setStartValue(m_barVisible);
    a->setEndValue(target);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_barVisible = v.toInt();
        layoutViews();
    });
    connect(a, &QAbstractAnimation::finished, this, [this, hidden] {
        m_bar->setVisible(!hidden);
    });
    m_barAnimation = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// The four hooks pass the stack's own appearance on to the top screen: the "will" hooks begin a
// transition on it, the "did" hooks end it.
void UINavigationController::viewWillAppear(bool animated)
{
    if (UIViewController* top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void UINavigationController::viewDidAppear(bool)
{
    if (UIViewController* top = topViewController())
        top->endAppearanceTransition();
}

void UINavigationController::viewWillDisappear(bool animated)
{
    if (UIViewController* top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void UINavigationController::viewDidDisappear(bool)
{
    if (UIViewController* top = topViewController())
        top->endAppearanceTransition();
}
