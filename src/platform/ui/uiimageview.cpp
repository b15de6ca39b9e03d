/*
 * Shows one picture, either set directly or loaded from an address. An online request shows the
 * placeholder, takes a new serial number and gives the downloader a delegate that carries it. When
 * the picture comes, the delegate posts it to the main thread, where it reaches setImage only if
 * the view still exists and its serial is unchanged.
 */
#include "platform/ui/uiimageview.h"

#include "platform/images/asyncimagedownloader.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {
// Hands the picture from the worker to the view on the main thread, where
// the view may be gone or have asked for another address meanwhile.
class OnlineImageDelegate final : public AsyncImageDownloaderDelegate
{
public:
    OnlineImageDelegate(UIImageView* view, QString url, quint64 serial,
                        std::function<bool(UIImageView*, quint64)> current)
        : m_view(view), m_url(std::move(url)), m_serial(serial), m_current(std::move(current))
    {
    }
    void imageDownloader(AsyncImageDownloader*, const QImage& image) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The call is queued on the application object, not the view, because the view may be
        // destroyed before it runs; the QPointer is tested only then, on the main thread.
        QMetaObject::invokeMethod(
            app,
            [view = m_view, url = m_url, serial = m_serial, current = m_current, image] {
                // Named by its address, so that the automation sees which picture shows.
                if (view && current(view, serial))
                    view->setImage(UIImage::fromPixmap(QPixmap::fromImage(image), url));
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<UIImageView> m_view;
    QString m_url;
    quint64 m_serial;
    std::function<bool(UIImageView*, quint64)> m_current;
};
} // namespace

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
    // A null picture has no size to take, so the frame stays as it is.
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
    // Unlike an icon in UIButton, the picture may also grow. One of 100x50 in an 80x80 frame is
    // drawn 80x40, starting at y 20. Stretchable pictures fill the frame regardless.
    if (m_fit && !m_image.isStretchable()) {
        const QSizeF s = QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(0, 0), s);
        target.moveCenter(QRectF(rect()).center());
    }
    m_image.drawInRect(p, target);
}

void UIImageView::setOnlineImage(const QString& url)
{
    setOnlineImage(url, UIImage());
}

void UIImageView::setOnlineImage(const QString& url, const UIImage& placeholderImage)
{
    setImage(placeholderImage);
    m_onlineUrl = url;
    // Tells requests apart even for the same address: after two calls the first picture carries 1,
    // finds 2 in the view and is dropped.
    const quint64 serial = ++m_onlineSerial;
    auto current = [](UIImageView* view, quint64 s) { return view->m_onlineSerial == s; };
    AsyncImageDownloader::sharedImageDownloader().startWithUrl(
        QUrl(url), std::make_shared<OnlineImageDelegate>(this, url, serial, current));
}
