/*
 * Plays a looping shake of two pictures. play creates a timer whose ticks call step, and step
 * advances m_nCount and hands showFrame the picture number and the rise. The timer's existence is
 * the playing state, so stop deletes it.
 */
#include "widgets/zqshakeanimatedview.h"

#include "platform/ui/uiimage.h"
#include "platform/ui/uiimageview.h"

using namespace Qt::StringLiterals;

ZQShakeAnimatedView::ZQShakeAnimatedView(QWidget* parent)
    : QWidget(parent), m_pLeftImageView(new UIImageView(this)), m_pRightImageView(new UIImageView(this))
{
    setObjectName(u"shakeAnimatedView"_s);
    m_pLeftImageView->setObjectName(u"m_pLeftImageView"_s);
    m_pRightImageView->setObjectName(u"m_pRightImageView"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, kWidth, kHeight);
    showFrame(1, 0);
}

ZQShakeAnimatedView::ZQShakeAnimatedView(const QRect& frame, QWidget* parent) : ZQShakeAnimatedView(parent)
{
    // Only the position follows frame; the size stays fixed. A frame 320 wide at x 0 puts the view
    // at (320 - 224) / 2 = 48.
    move(frame.x() + (frame.width() - kWidth) / 2, frame.y() + (frame.height() - kHeight) / 2);
}

ZQShakeAnimatedView::~ZQShakeAnimatedView()
{
    stop();
}

void ZQShakeAnimatedView::play()
{
    stop();
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(u"shakeStepTimer"_s);
    m_pTimer->setInterval(kStepMs);
    connect(m_pTimer, &QTimer::timeout, this, &ZQShakeAnimatedView::step);
    m_pTimer->start();
    step();
}

void ZQShakeAnimatedView::stop()
{
    if (m_pTimer) {
        m_pTimer->stop();
        // Deleting the timer clears the QPointer, which makes isPlaying false and a second stop
        // harmless.
        delete m_pTimer.data();
    }
}

void ZQShakeAnimatedView::step()
{
    ++m_nCount;
    // The fourth step changes no picture, so frame 3 stays for two intervals and a round takes
    // four steps, or 2 seconds.
    if (m_nCount > 3) {
        m_nCount = 0;
        return;
    }
    // Steps 1, 2, 3 rise by 0, 1 and 4 points.
    showFrame(m_nCount, m_nCount - 1 + (m_nCount == 3 ? 2 : 0));
}

void ZQShakeAnimatedView::showFrame(int frame, int rise)
{
    m_pLeftImageView->setImage(UIImage::imageNamed(u"common_shake_icon_left_%1.png"_s.arg(frame)));
    m_pRightImageView->setImage(UIImage::imageNamed(u"common_shake_icon_right_%1.png"_s.arg(frame)));
    m_pLeftImageView->sizeToFit();
    m_pRightImageView->sizeToFit();
    // These are centres: 53 and 178 across, and 53 less the rise down.
    const int leftX = int((kWidth - 10) * 0.25);
    const int rightX = int(kWidth * 0.75) + 10;
    const int y = int(kHeight * 0.5) - rise;
    const QSize l = m_pLeftImageView->size();
    const QSize r = m_pRightImageView->size();
    m_pLeftImageView->move(leftX - l.width() / 2, y - l.height() / 2);
    m_pRightImageView->move(rightX - r.width() / 2, y - r.height() / 2);
}
