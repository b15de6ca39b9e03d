#include "screens/receive/receivecommon.h"

#include "core/common/localization.h"
#include "core/net/requestbody.h"
#include "core/tree/node.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "widgets/controlfactory.h"
#include "widgets/zqprogressview.h"

using namespace Qt::StringLiterals;

namespace ReceiveCommon {

QRect contentFrame()
{
    return {0, 0, PhoneScreen::kWidth, PhoneScreen::applicationFrame().height() - PhoneScreen::kNavigationBarHeight};
}

QStringList trackValues(const QString& group)
{
    return {u"WT.zq_cgn"_s, u"摇一摇转账应用"_s, u"WT.zq_cgs"_s, group, u"toa.servtype"_s, u"query"_s};
}

UIButton* newBackButton(QObject* target, std::function<void()> action)
{
    UIButton* button = newButtonWithImage(UIImage::imageNamed(u"common_btn_back.png"_s), UIImage(),
                                          QRect(0, 0, 52, 31), u"返回"_s, QColor(Qt::white), QColor(Qt::gray),
                                          UIFont::boldSystemFontOfSize(13), target, std::move(action),
                                          QPointF(0, -1));
    button->setObjectName(u"backButton"_s);
    // The picture's arrow takes the left part; the title sits right of it.
    button->setTitleOffset(QPointF(5, 0));
    return button;
}

UIButton* newRoundedBarButton(const QString& title, QObject* target, std::function<void()> action)
{
    return newButtonWithImage(UIImage::imageNamed(u"common_btn_roundedRect.png"_s), UIImage(), QRect(0, 0, 58, 31),
                              title, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(13), target,
                              std::move(action), QPointF(0, -1));
}

QString signedPrefix()
{
    return RequestBody::signedPrefix(SignEncrypt::SignTemplate::DayStamp);
}

void showBusy(QWidget* view)
{
    if (view)
        ZQProgressView::showInView(view, ZQLocalizedString(u"网络连接中"_s), ZQProgressView::Loading);
}

void hideBusy(QWidget* view)
{
    if (view)
        ZQProgressView::hideForView(view);
}

void showMessage(QWidget* view, const QString& text)
{
    if (view)
        ZQProgressView::showInView(view, text);
}

QString errCode(const Node& data)
{
    return data.stringByKey(u"Data/errCode"_s);
}

bool isSuccess(int netState, const Node& data)
{
    return netState == 0 && errCode(data) == u"000"_s;
}

QColor darkGrey()
{
    return {79, 82, 87};
}

QColor green()
{
    return {56, 142, 70};
}

QColor red()
{
    return {194, 27, 1};
}

} // namespace ReceiveCommon
