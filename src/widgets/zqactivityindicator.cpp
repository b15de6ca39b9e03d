/*
 * Draws a ring of spokes whose bright head moves one place per timer tick, a full turn taking 12 *
 * 80 = 960 ms.
 */
#include "widgets/zqactivityindicator.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

ZQActivityIndicator::ZQActivityIndicator(QWidget* parent) : QWidget(parent)
{
    resize(20, 20);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ZQActivityIndicator::startAnimating()
{
    m_timer.start();
}

void ZQActivityIndicator::stopAnimating()
{
    // m_step is kept, so a later start goes on from the same spoke.
    m_timer.stop();
}

void ZQActivityIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ZQActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is brightest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = m_color;
        // At m_step 2, spoke 2 has age 0 and alpha 255, spoke 1 age 1 and alpha 239, spoke 3 age
        // 11 and alpha 72.
        c.setAlpha(255 - age * 200 / kSpokes);
        p.setPen(QPen(c, r * 0.22, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -r * 0.4), QPointF(0, -r * 0.78));
        p.restore();
    }
}
