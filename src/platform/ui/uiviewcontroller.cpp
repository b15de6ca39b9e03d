/*
 * Carries a screen through its life: the view is built the first time view() is called, appearance
 * changes step through a small state machine that pairs each will hook with its did hook, and
 * modal requests go to the key window's presenter. A container calls beginAppearanceTransition,
 * runs its animation, then calls endAppearanceTransition. The view and bar items sit in guarded
 * pointers, because other widgets may hold and destroy them before this object does.
 */
#include "platform/ui/uiviewcontroller.h"

#include "platform/ui/modalpresenter.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"

#include <QDebug>
#include <QPalette>

#include <memory>

using namespace Qt::StringLiterals;

UIViewController::UIViewController(QObject* parent) : QObject(parent) {}

UIViewController::~UIViewController()
{
    // Contained and presented screens go first, while their views (inside
    // this one's) still exist: their destructors may touch their controls.
    QList<QPointer<UIViewController>> children;
    // Guarded copies are needed because destroying one child may destroy another; entries that
    // have become null are skipped.
    for (UIViewController* child : findChildren<UIViewController*>(Qt::FindDirectChildrenOnly))
        children.append(child);
    for (const QPointer<UIViewController>& child : children) {
        if (!child)
            continue;
        child->setParent(nullptr);
        std::unique_ptr<UIViewController> owned(child.data());
    }
    // The view and the items may sit in a container's widgets by now; they
    // are still this screen's. The subclass is gone already, so nothing they
    // emit while dying (focus loss, editing finished) may reach it.
    for (QWidget* w : {m_left.data(), m_right.data(), m_view.data()}) {
        if (!w)
            continue;
        w->blockSignals(true);
        for (QObject* child : w->findChildren<QObject*>())
            child->blockSignals(true);
    }
    // Deleting one of these may take another with it when they are nested; its guarded pointer
    // then reads null and the delete does nothing.
    delete m_left.data();
    delete m_right.data();
    delete m_view.data();
}

QWidget* UIViewController::view()
{
    // m_loading stops recursion: a loadView that calls view() before setting one gets null back,
    // while viewDidLoad gets the finished view.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // An override of loadView that sets no view falls back to the plain white one, so m_view
        // can be used unchecked below.
        if (!m_view)
            UIViewController::loadView();
        if (m_view->objectName().isEmpty())
            m_view->setObjectName(QString::fromLatin1(metaObject()->className()) + u"View"_s);
        viewDidLoad();
        m_loading = false;
    }
    return m_view;
}

void UIViewController::loadView()
{
    auto* v = new QWidget;
    v->resize(PhoneScreen::applicationFrame().size());
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);
    setView(v);
}

void UIViewController::setView(QWidget* view)
{
    // Without this check, setting the current view again would schedule it for deletion while
    // still in use.
    if (view == m_view)
        return;
    QWidget* old = m_view;
    m_view = view;
    if (old)
        old->deleteLater();
}

void UIViewController::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(m_title);
}

void UIViewController::replaceItem(QPointer<QWidget>& slot, QWidget* item)
{
    if (slot == item)
        return;
    // deleteLater waits for the event loop, so the old item is hidden at once. The slot is filled
    // before the signal, letting listeners read the new item; a null item clears the slot and
    // still signals.
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    slot = item;
    Q_EMIT navigationItemsChanged();
}

void UIViewController::setLeftBarButtonItem(QWidget* item) { replaceItem(m_left, item); }
void UIViewController::setRightBarButtonItem(QWidget* item) { replaceItem(m_right, item); }

UINavigationController* UIViewController::navigationController() const { return m_nav; }

void UIViewController::setNavigationControllerInternal(UINavigationController* nav) { m_nav = nav; }

void UIViewController::presentViewController(UIViewController* controller, bool animated,
                                             std::function<void()> completion)
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window) {
        qWarning("UIViewController: no phone window to present on");
        // A QObject cannot be its own parent, hence the second test. The completion is not run on
        // this path.
        if (controller && controller != this)
            controller->setParent(this);   // kept, not leaked
        return;
    }
    window->modalPresenter()->present(this, controller, animated, std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    PhoneWindow* window = PhoneWindow::keyWindow();
    if (!window)
        return;
    // A screen presented by this one wins over the search upwards. For example, if R presents
    // stack N and screen B has N as its parent controller, a call on B finds nothing on B itself,
    // moves to N, sees its presenter and dismisses N.
    UIViewController* target = m_presented;
    // Called on a presented screen, or on a screen inside a presented stack:
    // that presentation goes.
    for (UIViewController* c = this; !target && c; c = c->m_parentController) {
        if (c->m_presenting)
            target = c;
    }
    if (!target) {
        qWarning().noquote() << u"UIViewController: nothing to dismiss from"_s << metaObject()->className();
        return;
    }
    window->modalPresenter()->dismiss(target, animated, std::move(completion));
}

void UIViewController::dismissAllModalsFromRoot(bool animated)
{
    if (PhoneWindow* window = PhoneWindow::keyWindow())
        window->modalPresenter()->dismissAll(animated);
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // Only Appearing and Appeared count as on screen, so a transition can be reversed midway:
        // Appeared, begin(false), begin(true), end leaves the screen Appeared, with viewDidAppear
        // run and viewDidDisappear skipped.
        if (isOnScreen())
            return;
        // Loads the view first, so viewWillAppear can rely on viewDidLoad having run.
        view();
        m_appearance = Appearance::Appearing;
        m_transitionAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen())
            return;
        m_appearance = Appearance::Disappearing;
        m_transitionAnimated = animated;
        viewWillDisappear(animated);
    }
}

void UIViewController::endAppearanceTransition()
{
    // The state settles before the hook runs, and a call with no transition under way does
    // nothing.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    }
}
