#pragma once

#include "platform/ui/uiimage.h"

#include <QWidget>

// A view that shows one picture, filling its frame (stretched by the
// picture's caps when it has them).
class UIImageView : public QWidget
{
    Q_OBJECT
public:
    explicit UIImageView(QWidget* parent = nullptr);
    explicit UIImageView(const UIImage& image, QWidget* parent = nullptr);

    UIImage image() const { return m_image; }
    void setImage(const UIImage& image);
    void sizeToFit();   // frame size = image size
    // Aspect fit instead of fill.
    void setScaleAspectFit(bool fit);
    QString text() const { return m_image.name(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UIImage m_image;
    bool m_fit = false;
};
