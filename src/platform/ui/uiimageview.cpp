#include "platform/ui/uiimageview.h"

#include <QPainter>

UIImageView::UIImageView(QWidget* parent) : QWidget(parent) {}

UIImageView::UIImageView(const UIImage& image, QWidget* parent) : QWidget(parent), m_image(image)
{
    sizeToFit();
}

void UIImageView::setImage(const UIImage& image)
{
    m_image = image;
    update();
}

void UIImageView::sizeToFit()
{
    if (!m_image.isNull())
        resize(m_image.size());
}

void UIImageView::setScaleAspectFit(bool fit)
{
    m_fit = fit;
    update();
}

void UIImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    QRectF target = rect();
    if (m_fit && !m_image.isStretchable()) {
        const QSizeF s = QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(0, 0), s);
        target.moveCenter(QRectF(rect()).center());
    }
    m_image.drawInRect(p, target);
}
