/*
 * Animates the opacity of a graphics effect installed on the widget, until the animation ends by
 * itself or stop() halts it.
 */
#include "widgets/widgetfade.h"

#include <QWidget>

WidgetFade::WidgetFade(QWidget* widget, int durationMs) : QObject(widget), m_pWidget(widget)
{
    m_animation.setPropertyName("opacity");
    m_animation.setDuration(durationMs);
    connect(&m_animation, &QPropertyAnimation::finished, this, [this] {
        // Clearing the effect deletes it, which nulls m_opacity, so the next start makes a new
        // one.
        m_pWidget->setGraphicsEffect(nullptr);
        Q_EMIT finished();
    });
}

void WidgetFade::start(qreal from, qreal to)
{
    // Stopping emits no finished signal, so an effect still in place is reused below.
    m_animation.stop();
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(m_pWidget);
        m_pWidget->setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(from);
    m_animation.setTargetObject(m_opacity);
    m_animation.setStartValue(from);
    m_animation.setEndValue(to);
    m_animation.start();
}

void WidgetFade::stop()
{
    m_animation.stop();
}

qreal WidgetFade::opacity() const
{
    return m_opacity ? m_opacity->opacity() : 1.0;
}
