/*
 * Lays out the share page from the launch configuration: a QR picture loaded by address, and a
 * button that copies the download address. Both addresses come from the configuration handed to
 * the constructor. A tap on the button puts the address on the clipboard, shows a short text
 * message over the page and reports the click for tracking.
 */
#include "screens/settings/share/shareview.h"

#include "core/tracking/dctrack.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"
#include "widgets/zqprogressview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// Also sets the layout below the picture: it spans 50 to 170, so the second label starts at 190
// and the button at 225.
constexpr int kQRCodeSize = 120;
} // namespace

ShareView::ShareView(const QRect& frame, const Node& configDic, QWidget* parent)
    : QWidget(parent), m_configDic(configDic), m_downloadUrl(configDic.stringByKey(u"Application/IOS_appUpdataUrl"_s))
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);
    const int width = PhoneScreen::kWidth;
    QLabel* first = newLabelWithText(u"一、手机拍摄二维码获取下载地址"_s, QRect(15, 20, width - 30, 20),
                                     UIFont::systemFontOfSize(14), ScreenCommon::darkGrey(), this);
    first->setObjectName(u"qrCodeLabel"_s);

    m_pQRCodeImageView = new UIImageView(this);
    m_pQRCodeImageView->setObjectName(u"qrCodeImageView"_s);
    m_pQRCodeImageView->setGeometry((width - kQRCodeSize) / 2, 50, kQRCodeSize, kQRCodeSize);
    const QString qrUrl = qrCodeImageUrl();
    // Without an address no load is started and the image view stays blank; the controls below
    // keep their places, since these are computed from constants.
    if (!qrUrl.isEmpty())
        m_pQRCodeImageView->setOnlineImage(qrUrl);

    QLabel* second = newLabelWithText(u"二、复制下载地址通过短信或即时通讯软件发送给好友"_s,
                                      QRect(15, 50 + kQRCodeSize + 20, width - 30, 20), UIFont::systemFontOfSize(12),
                                      ScreenCommon::darkGrey(), this);
    second->setObjectName(u"copyLabel"_s);

    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_bigWhiteRoundedRect.png"_s);
    // The button takes its picture's size; 310 by 45 stands in when the picture cannot be loaded,
    // so it still has an area to tap.
    const QSize size = buttonImage.isNull() ? QSize(310, 45) : buttonImage.size();
    // The handler reads m_pCopyButton when tapped, not when created, so it sees the pointer
    // assigned by this very statement.
    m_pCopyButton = newButtonWithImage(buttonImage, UIImage(),
                                       QRect((width - size.width()) / 2, 50 + kQRCodeSize + 55, size.width(), size.height()),
                                       u"复制下载地址"_s, ScreenCommon::darkGrey(), std::nullopt,
                                       UIFont::boldSystemFontOfSize(16), this,
                                       [this] { copyButtonEvents(m_pCopyButton); }, this);
    m_pCopyButton->setObjectName(u"copyButton"_s);
}

QString ShareView::qrCodeImageUrl() const
{
    return m_configDic.stringByKey(u"Application/IOS_QRCodeImageUrl"_s);
}

void ShareView::copyButtonEvents(UIButton*)
{
    if (QClipboard* pasteboard = QGuiApplication::clipboard())
        pasteboard->setText(m_downloadUrl);
    ZQProgressView::showInView(this, u"下载地址复制成功!"_s, ZQProgressView::TextOnly);
    shakeDcTrack(u"复制下载地址"_s, {u"wt_click "_s, u"page"_s, u"WT.obj"_s, u"button"_s, u"WT.pagetitle"_s, u"分享给好友"_s});
}
