/*
 * Paints the phone's status bar from one piece of state, the network type last taken from the
 * shared probe. The constructor reads the probe once and then follows its change signal through
 * showNetwork, which also renews the accessible description. Each paint draws the whole bar anew
 * and reads the clock at that moment.
 */
#include "platform/ui/phonestatusbar.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"

#include <QPainter>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

PhoneStatusBar::PhoneStatusBar(QWidget* parent)
    : QWidget(parent), m_clock(new QTimer(this)), m_network(NetworkStatusProbe::shared().networkType())
{
    setObjectName(u"statusBar"_s);
    resize(PhoneScreen::kWidth, PhoneScreen::kStatusBarHeight);
    // The text shows hours and minutes only, so a repaint every 15 seconds keeps it at most about
    // that long behind.
    m_clock->setInterval(15'000);
    connect(m_clock, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock->start();
    connect(&NetworkStatusProbe::shared(), &NetworkStatusProbe::networkTypeChanged, this, &PhoneStatusBar::showNetwork);
    setAccessibleDescription(networkText());
}

QString PhoneStatusBar::timeText() const { return QTime::currentTime().toString(u"HH:mm"_s); }

QString PhoneStatusBar::networkText() const
{
    switch (m_network) {
    case NetworkStatusProbe::WiFi:
        return u"Wi-Fi"_s;
    case NetworkStatusProbe::Mobile:
        return u"4G"_s;
    case NetworkStatusProbe::NoNetwork:
        break;
    }
    return u"无服务"_s;
}

void PhoneStatusBar::showNetwork(NetworkStatusProbe::Type type)
{
    if (type == m_network)
        return;
    m_network = type;
    setAccessibleDescription(networkText());
    update();
}

void PhoneStatusBar::paintWiFi(QPainter& p, const QPointF& bottom) const
{
    // A fan of three arcs above a dot, 12 points wide.
    p.save();
    QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = 3.2 * i;
        // drawArc counts in sixteenths of a degree: from 45 over 90 degrees gives the upper
        // quarter of circles with radius 3.2, 6.4 and 9.6.
        p.drawArc(QRectF(bottom.x() - r, bottom.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(bottom, 1.3, 1.3);
    // Brings back the white pen, without which the clock drawn next would have none.
    p.restore();
}

void PhoneStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);

    // Signal strength: five dots, empty without service.
    const bool offline = m_network == NetworkStatusProbe::NoNetwork;
    p.setBrush(offline ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QRectF(6 + i * 7, 7, 5, 5));
    p.setBrush(Qt::white);
    // Past the left margin, five dots at 7 points each and a gap: 6 + 35 + 4 = 45.
    const qreal networkLeft = 6 + 5 * 7 + 4;
    switch (m_network) {
    case NetworkStatusProbe::WiFi:
        paintWiFi(p, QPointF(networkLeft + 6, 15));
        break;
    case NetworkStatusProbe::Mobile:
    case NetworkStatusProbe::NoNetwork:
        p.setFont(UIFont::boldSystemFontOfSize(offline ? 10 : 11));
        p.drawText(QRectF(networkLeft, 0, 60, height()), Qt::AlignLeft | Qt::AlignVCenter, networkText());
        break;
    }

    p.setFont(UIFont::boldSystemFontOfSize(12));
    p.drawText(rect(), Qt::AlignCenter, timeText());

    // Battery: an outline, a tip and the charge.
    const QRectF body(width() - 32, 5, 22, 10);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(body.right() + 1, 8, 2, 4));
    // The fill is fixed, 14 by 6 points inside the 22 by 10 outline; no charge is read.
    p.drawRect(body.adjusted(2, 2, -6, -2));
}
