/*
 * Downloads a picture into an image view, with a spinner meanwhile and a refresh picture on
 * failure; a left click starts over. loadImage() drops a running download and begins a new one,
 * whose bytes didReceiveData() gathers in m_data until didFinishLoading() or didFailWithError()
 * sets the image and emits loadFinished. m_connection names the one download that counts, and the
 * handlers check it to ignore an older one. The constructor shows the spinner but fetches nothing
 * until loadImage() runs.
 */
#include "widgets/zqasyncimagecodeview.h"

#include "core/net/interfacetable.h"
#include "core/net/networkaccess.h"
#include "widgets/zqactivityindicator.h"

#include <QMouseEvent>
#include <QNetworkReply>
#include <QPixmap>
#include <QTimer>

using namespace Qt::StringLiterals;

ZQAsyncImageCodeView::ZQAsyncImageCodeView(const QRect& frame, QWidget* parent)
    : UIImageView(parent), m_fhl(new ZQActivityIndicator(this))
{
    setObjectName(u"asyncImageView"_s);
    setGeometry(frame);
    m_fhl->setObjectName(u"fhl"_s);
    m_fhl->setColor(QColor(128, 128, 128));
    showSpinner(true);
}

ZQAsyncImageCodeView::~ZQAsyncImageCodeView()
{
    cancel();
}

bool ZQAsyncImageCodeView::isSpinnerShown() const
{
    // isHidden tells only of an explicit hide, so this can be true before the view itself is on
    // screen.
    return m_fhl && !m_fhl->isHidden() && m_fhl->isAnimating();
}

bool ZQAsyncImageCodeView::isShowingRefresh() const
{
    // Goes by the image's name, so the file name here and in didFailWithError must change
    // together.
    return image().name() == u"refresh_ValificationCode.png"_s;
}

void ZQAsyncImageCodeView::showSpinner(bool shown)
{
    if (!m_fhl)
        return;
    m_fhl->move((width() - m_fhl->width()) / 2, (height() - m_fhl->height()) / 2);
    m_fhl->setVisible(shown);
    if (shown)
        m_fhl->startAnimating();
    else
        m_fhl->stopAnimating();
}

void ZQAsyncImageCodeView::resizeEvent(QResizeEvent* event)
{
    UIImageView::resizeEvent(event);
    if (m_fhl)
        m_fhl->move((width() - m_fhl->width()) / 2, (height() - m_fhl->height()) / 2);
}

void ZQAsyncImageCodeView::cancel()
{
    if (!m_connection)
        return;
    QNetworkReply* reply = m_connection;
    // abort() emits finished at once, so the pointer is cleared and the signals are cut first. The
    // reply is deleted later because cancel can run inside one of its own signals.
    m_connection = nullptr;
    // No event of the dropped download reaches this view any more.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ZQAsyncImageCodeView::loadImage()
{
    const QString address = InterfaceTable::current().getUrlStringWithUrlType(u"getVcode"_s, false);
    showSpinner(true);
    cancel();
    setImage(UIImage());
    m_isSuccessFlag = false;
    m_data.reset();

    const QUrl url(address);
    if (!NetworkAccess::isReachable() || !url.isValid() || url.scheme().isEmpty()) {
        // Offline or no address: fail as the platform would, but from the
        // event loop, like any download event.
        QTimer::singleShot(0, this, [this] {
            // A load started before this runs has its own outcome to report.
            if (!m_connection)
                didFailWithError(false);
        });
        return;
    }
    QNetworkRequest request = NetworkAccess::request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = NetworkAccess::manager().get(request);
    m_connection = reply;
    connect(reply, &QNetworkReply::readyRead, this, &ZQAsyncImageCodeView::didReceiveData);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_connection)
            return;
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::NoError) {
            didReceiveData();   // what is left; refuses an oversized picture
            // If the picture was too big, didReceiveData has already cancelled the reply and
            // reported the failure; going on would report twice.
            if (reply != m_connection)
                return;
        }
        // Cleared before the outcome is reported, because a loadFinished receiver may call
        // loadImage, whose new m_connection must not be wiped.
        m_connection = nullptr;
        reply->deleteLater();
        if (error == QNetworkReply::NoError)
            didFinishLoading();
        else
            didFailWithError(error == QNetworkReply::SslHandshakeFailedError
                             || error == QNetworkReply::AuthenticationRequiredError);
    });
}

void ZQAsyncImageCodeView::didReceiveData()
{
    QNetworkReply* reply = m_connection;
    if (!reply)
        return;
    if (!m_data) {
        m_data.emplace();
        m_data->reserve(2048);
    }
    m_data->append(reply->readAll());
    // A picture of exactly kMaxBytes still passes.
    if (m_data->size() > kMaxBytes) {
        cancel();
        m_data.reset();
        didFailWithError(false);
    }
}

void ZQAsyncImageCodeView::didFinishLoading()
{
    showSpinner(false);
    QPixmap picture;
    if (m_data && picture.loadFromData(*m_data)) {
        // The server draws the picture at twice the view's points.
        picture.setDevicePixelRatio(2);
        setImage(UIImage::fromPixmap(picture, u"vcode"_s));
    } else {
        setImage(UIImage());
    }
    // The flag records a completed download even when the bytes are no picture; the signal's
    // argument tells whether there is one.
    m_isSuccessFlag = true;
    m_data.reset();
    Q_EMIT loadFinished(!image().isNull());
}

void ZQAsyncImageCodeView::didFailWithError(bool authenticationCancelled)
{
    m_data.reset();
    if (authenticationCancelled) {
        // The server could not be trusted: the view gives up its spinner
        // for good and shows only the refresh picture.
        delete m_fhl;
        // Later loads run without a spinner; showSpinner, resizeEvent and isSpinnerShown check for
        // this null.
        m_fhl = nullptr;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    } else {
        showSpinner(false);
    }
    setImage(UIImage::imageNamed(u"refresh_ValificationCode.png"_s));
    Q_EMIT loadFinished(false);
}

void ZQAsyncImageCodeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        loadImage();
        return;
    }
    UIImageView::mouseReleaseEvent(event);
}
