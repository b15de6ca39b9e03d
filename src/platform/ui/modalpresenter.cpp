/*
 * Stacks full-size screens over a root screen and slides them in and out, one transition at a
 * time. present and dismiss change the stack first, then animate; a closing lambda hides covered
 * or removed views, ends the appearance calls and runs the caller's completion. A new request
 * forces a running slide to its end, so that these closing steps are done before the stack changes
 * again. A presented screen destroyed from elsewhere reaches purge through its destroyed signal.
 */
#include "platform/ui/modalpresenter.h"

#include "platform/ui/uiviewcontroller.h"

#include <QDebug>
#include <QPropertyAnimation>
#include <QWidget>

ModalPresenter::ModalPresenter(QWidget* layer, QWidget* rootHost, QObject* parent)
    : QObject(parent), m_layer(layer), m_rootHost(rootHost)
{
}

// Deleting a running animation does not emit finished, so its closing lambda and completion are
// dropped instead of running on a half-destroyed presenter.
ModalPresenter::~ModalPresenter() { delete m_transition.data(); }

QList<UIViewController*> ModalPresenter::presentedControllers() const
{
    QList<UIViewController*> list;
    for (const auto& c : m_stack)
        if (c)
            list.append(c);
    return list;
}

UIViewController* ModalPresenter::topController() const
{
    const QList<UIViewController*> list = presentedControllers();
    return list.isEmpty() ? m_root.data() : list.last();
}

bool ModalPresenter::isAnimating() const
{
    return m_transition && m_transition->state() == QAbstractAnimation::Running;
}

// The root maps to its host widget, which is what gets hidden and shown in its place. For a modal
// screen not yet loaded the result is null, so that asking does not load the view.
QWidget* ModalPresenter::viewOf(UIViewController* controller) const
{
    if (!controller)
        return nullptr;
    if (controller == m_root)
        return m_rootHost;
    return controller->isViewLoaded() ? controller->view() : nullptr;
}

void ModalPresenter::finishTransition()
{
    // Moving to the end time stops the animation there and emits finished, which runs the closing
    // lambda within this call; a plain stop() would cut the slide off without it.
    if (m_transition && m_transition->state() != QAbstractAnimation::Stopped)
        m_transition->setCurrentTime(m_transition->totalDuration());
}

void ModalPresenter::present(UIViewController* presenter, UIViewController* controller, bool animated,
                             std::function<void()> completion)
{
    // Refused requests return without calling completion. A controller that already has a
    // presenter or is already in the stack cannot be presented again.
    if (!presenter || !controller || controller == presenter || presentedControllers().contains(controller)
        || controller->presentingViewController()) {
        qWarning("ModalPresenter: cannot present this screen");
        return;
    }
    finishTransition();
    // A screen presents one screen at a time: the request goes to the top of its chain.
    while (presenter->m_presented)
        presenter = presenter->m_presented;

    // Taken before the append below, since afterwards the new screen itself would be the top.
    UIViewController* covered = topController();
    controller->setParent(presenter);
    controller->m_presenting = presenter;
    controller->setClosing(false);
    presenter->m_presented = controller;
    m_stack.append(controller);
    // destroyed is emitted after QPointers to the object are cleared, so purge finds the dead
    // screen as a null entry.
    connect(controller, &QObject::destroyed, this, &ModalPresenter::purge);

    QWidget* v = controller->view();
    v->setParent(m_layer);
    v->setGeometry(m_layer->rect());
    m_layer->show();
    m_layer->raise();

    if (covered)
        covered->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    v->show();
    v->raise();

    QPointer<UIViewController> coveredPtr(covered);
    QPointer<UIViewController> shownPtr(controller);
    auto finish = [this, coveredPtr, shownPtr, completion = std::move(completion)] {
        if (shownPtr && shownPtr->isViewLoaded())
            shownPtr->view()->move(0, 0);
        // An opaque full-screen cover: what lies under it is hidden, so that
        // only what the user can see counts as visible.
        if (QWidget* under = viewOf(coveredPtr))
            under->hide();
        if (coveredPtr)
            coveredPtr->endAppearanceTransition();
        if (shownPtr)
            shownPtr->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (!animated) {
        finish();
        return;
    }
    auto* a = new QPropertyAnimation(v, "pos", this);
    a->setDuration(kAnimationMs);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(QPoint(0, m_layer->height()));
    a->setEndValue(QPoint(0, 0));
    v->move(0, m_layer->height());
    connect(a, &QAbstractAnimation::finished, this, finish);
    m_transition = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalPresenter::dismiss(UIViewController* controller, bool animated, std::function<void()> completion)
{
    // Comes before the stack is read, because the completion it may run can present or dismiss
    // screens itself.
    finishTransition();
    const QList<UIViewController*> list = presentedControllers();
    const qsizetype index = list.indexOf(controller);
    if (index < 0) {
        qWarning("ModalPresenter: this screen is not presented");
        return;
    }
    // The screen goes with all above it: with A, B, C stacked, dismissing B (index 1) removes B
    // and C and keeps A.
    const QList<UIViewController*> removed = list.mid(index);
    m_stack.clear();
    for (UIViewController* c : list.mid(0, index))
        m_stack.append(c);
    // Without the disconnect, a removed screen dying during the slide would run purge, which hides
    // the layer at once when the stack is empty.
    for (UIViewController* c : removed) {
        c->setClosing(true);
        disconnect(c, &QObject::destroyed, this, &ModalPresenter::purge);
    }

    UIViewController* uncovered = topController();
    UIViewController* top = removed.last();
    // present hid this view once it was covered, so it has to be back before the top one slides
    // off it.
    if (QWidget* under = viewOf(uncovered))
        under->show();
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (uncovered)
        uncovered->beginAppearanceTransition(true, animated);
    // Only the top one is seen leaving; the others go at once.
    for (UIViewController* c : removed)
        if (c != top && c->isViewLoaded())
            c->view()->hide();

    QList<QPointer<UIViewController>> removedPtrs;
    for (UIViewController* c : removed)
        removedPtrs.append(c);
    QPointer<UIViewController> uncoveredPtr(uncovered);
    auto finish = [this, removedPtrs, uncoveredPtr, completion = std::move(completion)] {
        for (auto it = removedPtrs.crbegin(); it != removedPtrs.crend(); ++it) {
            UIViewController* c = *it;
            if (!c)
                continue;
            if (c->isViewLoaded())
                c->view()->hide();
            c->endAppearanceTransition();
            if (UIViewController* presenter = c->m_presenting) {
                if (presenter->m_presented == c)
                    presenter->m_presented = nullptr;
            }
            c->m_presenting = nullptr;
            // Deletion waits for the event loop, so a screen can dismiss itself and still return
            // from its own method.
            c->deleteLater();
        }
        if (uncoveredPtr)
            uncoveredPtr->endAppearanceTransition();
        if (m_stack.isEmpty())
            m_layer->hide();
        if (completion)
            completion();
    };
    QWidget* topView = top->isViewLoaded() ? top->view() : nullptr;
    if (!animated || !topView) {
        finish();
        return;
    }
    auto* a = new QPropertyAnimation(topView, "pos", this);
    a->setDuration(kAnimationMs);
    a->setEasingCurve(QEasingCurve::InCubic);
    a->setStartValue(topView->pos());
    a->setEndValue(QPoint(0, m_layer->height()));
    connect(a, &QAbstractAnimation::finished, this, finish);
    m_transition = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// Dismissing the bottom screen takes the rest with it. With nothing presented completion still
// runs at once, unlike in dismiss, where an unknown screen drops it.
void ModalPresenter::dismissAll(bool animated, std::function<void()> completion)
{
    const QList<UIViewController*> list = presentedControllers();
    if (list.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    dismiss(list.first(), animated, std::move(completion));
}

void ModalPresenter::purge()
{
    // A presented screen died with its presenter: drop it and uncover what is left.
    m_stack.removeIf([](const QPointer<UIViewController>& c) { return c.isNull(); });
    if (QWidget* top = viewOf(topController()))
        top->show();
    if (m_stack.isEmpty())
        m_layer->hide();
}
