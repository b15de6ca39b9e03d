#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractAnimation;
class QWidget;
class UIViewController;

// Keeps the modal screens of one phone window, bottom first, in the
// window's modal layer. A presentation covers what was on top (which then
// disappears and is hidden); a dismissal takes a screen and everything above
// it away and deletes them later.
class ModalPresenter : public QObject
{
    Q_OBJECT
public:
    // layer: the widget over the application frame that holds modal views;
    // rootHost: the widget holding the root screen's view.
    ModalPresenter(QWidget* layer, QWidget* rootHost, QObject* parent);
    ~ModalPresenter() override;

    void setRootViewController(UIViewController* root) { m_root = root; }

    void present(UIViewController* presenter, UIViewController* controller, bool animated,
                 std::function<void()> completion);
    void dismiss(UIViewController* controller, bool animated, std::function<void()> completion);
    void dismissAll(bool animated, std::function<void()> completion = {});

    QList<UIViewController*> presentedControllers() const;
    // The screen on top: the last modal one, else the root.
    UIViewController* topController() const;
    bool isAnimating() const;

    static constexpr int kAnimationMs = 300;

private:
    void finishTransition();
    void purge();
    QWidget* viewOf(UIViewController* controller) const;

    QWidget* m_layer;
    QWidget* m_rootHost;
    QPointer<UIViewController> m_root;
    QList<QPointer<UIViewController>> m_stack;
    QPointer<QAbstractAnimation> m_transition;
};
