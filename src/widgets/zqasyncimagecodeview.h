#pragma once

#include "platform/ui/uiimageview.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QRect>
#include <optional>

class ZQActivityIndicator;

// The login's picture code: fetches "getVcode" itself, outside the request
// manager but over the same HTTP client and cookies, so that the server
// ties the typed code to this picture. A grey spinner shows while it
// loads, "refresh_ValificationCode.png" when it fails; a touch loads a new
// one. Exactly one download runs at a time; it is cancelled when the view
// goes. Main thread.
class ZQAsyncImageCodeView : public UIImageView
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;
    // A picture code is a few kilobytes; anything far larger is refused.
    static constexpr qsizetype kMaxBytes = 1 << 20;

    // Touches enabled, the spinner running; nothing is loaded yet.
    explicit ZQAsyncImageCodeView(const QRect& frame, QWidget* parent = nullptr);
    ~ZQAsyncImageCodeView() override;

    // Starts a new download, cancelling a running one.
    void loadImage();

    bool isLoading() const { return m_connection != nullptr; }
    bool isSuccessFlag() const { return m_isSuccessFlag; }
    ZQActivityIndicator* spinner() const { return m_fhl; }
    bool isSpinnerShown() const;
    // Whether the refresh picture is shown (after a failure).
    bool isShowingRefresh() const;

Q_SIGNALS:
    // After each download that was not cancelled: whether a picture came.
    void loadFinished(bool success);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void didReceiveData();
    void didFinishLoading();
    void didFailWithError(bool authenticationCancelled);
    void showSpinner(bool shown);
    void cancel();

    QPointer<QNetworkReply> m_connection;
    std::optional<QByteArray> m_data;
    ZQActivityIndicator* m_fhl = nullptr;
    bool m_isSuccessFlag = false;
};
