#include "platform/ui/phonestatusbar.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"

#include <QPainter>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

PhoneStatusBar::PhoneStatusBar(QWidget* parent) : QWidget(parent), m_clock(new QTimer(this))
{
    setObjectName(u"statusBar"_s);
    resize(PhoneScreen::kWidth, PhoneScreen::kStatusBarHeight);
    m_clock->setInterval(15'000);
    connect(m_clock, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock->start();
}

QString PhoneStatusBar::timeText() const { return QTime::currentTime().toString(u"HH:mm"_s); }

void PhoneStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);

    // Signal strength: five dots.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QRectF(6 + i * 7, 7, 5, 5));

    p.setFont(UIFont::boldSystemFontOfSize(12));
    p.drawText(rect(), Qt::AlignCenter, timeText());

    // Battery: an outline, a tip and the charge.
    const QRectF body(width() - 32, 5, 22, 10);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(body.right() + 1, 8, 2, 4));
    p.drawRect(body.adjusted(2, 2, -6, -2));
}
