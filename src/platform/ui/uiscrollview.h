#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QVariantAnimation;

// A phone-style scroll view: a clipping frame over a content view whose
// offset the code may set anywhere at or above zero (a screen moves its
// form up for the keyboard even past the content's end), animated or not.
// The wheel scrolls within the content while scrolling is enabled. No
// scroll indicators are drawn.
class UIScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit UIScrollView(QWidget* parent = nullptr);
    ~UIScrollView() override;

    // Children of the scrolled content go here.
    QWidget* contentView() const { return m_content; }
    void setContentSize(const QSize& size);
    QSize contentSize() const { return m_contentSize; }

    QPoint contentOffset() const { return m_offset; }
    // Negative coordinates count as zero.
    void setContentOffset(const QPoint& offset, bool animated = false, int durationMs = 300);
    bool isScrollAnimating() const;

    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(const QPoint& offset);

    QWidget* m_content;
    QVariantAnimation* m_animation;
    QSize m_contentSize;
    QPoint m_offset;
    bool m_scrollEnabled = true;
};
