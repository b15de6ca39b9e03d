/*
 * Supplies the large button, the notice text, a plain alert and the text field style as functions
 * without state, taking the screen width from PhoneScreen and the notice colour from ScreenCommon.
 */
#include "screens/login/logincommon.h"

#include "platform/ui/phonescreen.h"
#include "screens/common/screencommon.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "widgets/controlfactory.h"
#include "widgets/zqalertview.h"
#include "widgets/zqtextformatview.h"

using namespace Qt::StringLiterals;

namespace LoginCommon {

// The caller chooses y and the width is centred: 310 on a screen 320 wide starts at x = 5. That
// size is also the fallback when the picture is missing.
UIButton* newBigButton(const QString& title, int y, QObject* target, std::function<void()> action, QWidget* parent)
{
    const UIImage image = UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s);
    const QSize size = image.isNull() ? QSize(310, 45) : image.size();
    return newButtonWithImage(image, UIImage(), QRect((PhoneScreen::kWidth - size.width()) / 2, y, size.width(), size.height()),
                              title, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16), target,
                              std::move(action), QPointF(0, -1), parent);
}

ZQTextFormatView* newNoticeView(const QRect& frame, const QString& text, QWidget* parent)
{
    auto* notice = new ZQTextFormatView(frame, parent);
    notice->setObjectName(u"noticeView"_s);
    // The text cannot be scrolled, so the frame has to be high enough for all of it.
    notice->setScrollEnabled(false);
    notice->setFont(UIFont::systemFontOfSize(14));
    notice->setTextColor(ScreenCommon::darkGrey());
    notice->setFormatText(text);
    return notice;
}

// No delegate is given and no pointer comes back, so use this only where nothing depends on the
// press.
void showAlert(const QString& message)
{
    (new ZQAlertView(u"确定"_s, QString(), message))->show();
}

QString fieldStyleSheet()
{
    // The rule names QLineEdit, so it reaches such fields inside a styled parent too. The
    // transparent background lets the picture behind the field show through.
    return u"QLineEdit { color: rgb(56, 142, 70); background: transparent; }"_s;
}

} // namespace LoginCommon
