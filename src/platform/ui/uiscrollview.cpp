/*
 * Moves a content widget inside a clipping frame. Code and wheel both go through
 * setContentOffset(), which either calls place() at once or lets an animation call it step by
 * step; m_offset holds the position reached so far. Resizing keeps the content widget at least as
 * large as the frame.
 */
#include "platform/ui/uiscrollview.h"

#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

UIScrollView::UIScrollView(QWidget* parent)
    : QWidget(parent), m_content(new QWidget(this)), m_animation(new QVariantAnimation(this))
{
    m_content->setObjectName(QStringLiteral("contentView"));
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toPoint()); });
}

UIScrollView::~UIScrollView() = default;

void UIScrollView::setContentSize(const QSize& size)
{
    m_contentSize = size;
    m_content->resize(size.expandedTo(this->size()));
}

void UIScrollView::setContentOffset(const QPoint& offset, bool animated, int durationMs)
{
    const QPoint target(std::max(0, offset.x()), std::max(0, offset.y()));
    m_animation->stop();
    if (!animated || durationMs <= 0 || target == m_offset) {
        place(target);
        return;
    }
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(target);
    m_animation->start();
}

bool UIScrollView::isScrollAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void UIScrollView::place(const QPoint& offset)
{
    m_offset = offset;
    m_content->move(-offset);
}

void UIScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollEnabled) {
        event->ignore();
        return;
    }
    const int maxY = std::max(0, m_contentSize.height() - height());
    const int maxX = std::max(0, m_contentSize.width() - width());
    // One usual wheel notch, an angle delta of 120, makes 30 points.
    const QPoint step = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    // The upper bound grows to the present offset when code has moved past the end: at 100 with a
    // limit of 40 the wheel can go back but not further, and does not jump to 40.
    setContentOffset(QPoint(std::clamp(m_offset.x() - step.x(), 0, std::max(maxX, m_offset.x())),
                            std::clamp(m_offset.y() - step.y(), 0, std::max(maxY, m_offset.y()))));
    event->accept();
}

void UIScrollView::resizeEvent(QResizeEvent*)
{
    m_content->resize(m_contentSize.expandedTo(size()));
}
