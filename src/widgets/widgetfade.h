#pragma once

#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>

class QWidget;

// Fades a widget's opacity through a graphics effect that exists only while a
// fade runs (an effect misplaces the widget in rendered images). Main thread.
class WidgetFade final : public QObject
{
    Q_OBJECT
public:
    // The fade belongs to the widget it fades.
    WidgetFade(QWidget* widget, int durationMs);

    void start(qreal from, qreal to);
    void stop();
    // The opacity shown now: 1 when no fade is under way.
    qreal opacity() const;

Q_SIGNALS:
    // The fade reached its end value and the effect is gone again.
    void finished();

private:
    QWidget* m_pWidget;
    QPointer<QGraphicsOpacityEffect> m_opacity;
    QPropertyAnimation m_animation;
};
