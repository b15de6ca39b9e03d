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

    // Shows placeholder (none clears the view) and then the picture at url,
    // loaded in the background; a later call wins over an earlier one still
    // loading. The picture arrives on the main thread.
    void setOnlineImage(const QString& url);
    void setOnlineImage(const QString& url, const UIImage& placeholderImage);
    // The address last asked for, "" when none.
    QString onlineImageUrl() const { return m_onlineUrl; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UIImage m_image;
    QString m_onlineUrl;
    quint64 m_onlineSerial = 0;
    bool m_fit = false;
};
