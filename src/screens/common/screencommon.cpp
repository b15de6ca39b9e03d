/*
 * Supplies the building blocks that screens under a navigation bar are put together from, as free
 * functions that keep no state between calls. The small ones feed the larger: newFormTitle
 * combines a column frame, a row label and the shared grey, and groupedCellBackground picks a
 * picture name and then loads it with the cell margins. isSuccess reads the answer through
 * errCode. Frames are taken from the view once, when a helper is called, so a view needs its final
 * size before it is passed in.
 */
#include "screens/common/screencommon.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "platform/ui/uitableview.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "widgets/zqprogressview.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace ScreenCommon {

// The origin is 0, 0 because the frame is relative to the area under the bar; only the height
// gives up the bar. An application frame 460 high with a bar of 44 would leave 416.
QRect contentFrame()
{
    return {0, 0, PhoneScreen::kWidth, PhoneScreen::applicationFrame().height() - PhoneScreen::kNavigationBarHeight};
}

// The list is flat, a name followed by its value, so entries have to be added or removed in pairs.
// group is the fourth entry, the value of "WT.zq_cgs".
QStringList trackValues(const QString& group)
{
    return {u"WT.zq_cgn"_s, u"摇一摇转账应用"_s, u"WT.zq_cgs"_s, group, u"toa.servtype"_s, u"query"_s};
}

QStringList clickTrackValues(const QString& pageTitle)
{
    return {u"wt_click "_s, u"page"_s, u"WT.obj"_s, u"button"_s, u"WT.pagetitle"_s, pageTitle};
}

// The bar that takes the button has to place it, as no parent is passed here, unlike in
// addFooterButton. The empty UIImage leaves the second picture unset.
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

// A null view is ignored, here and in hideBusy and showMessage, so callers need not check whether
// their view exists yet.
void showBusy(QWidget* view, const QString& text)
{
    if (view)
        ZQProgressView::showInView(view, text, ZQProgressView::Loading);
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

// Both levels must agree: the transport state is 0 and the server's code is exactly "000". An
// answer without a code gives "" and so fails even when the transport worked.
bool isSuccess(int netState, const Node& data)
{
    return netState == 0 && errCode(data) == u"000"_s;
}

// Call this before adding other children: Qt stacks later children above earlier ones, so a
// background added last would cover them. It takes the view's size at this moment and does not
// follow a later resize.
void addBackground(QWidget* view)
{
    newImageViewWithImage(UIImage::imageNamed(u"common_img_bg.png"_s), view->rect(), view)
        ->setObjectName(u"backgroundImage"_s);
}

// The view owns the table as its Qt parent. The geometry is fixed to the view's present bounds.
UITableView* newFormTable(QWidget* view, UITableViewDataSource* source, UITableViewDelegate* delegate)
{
    auto* table = new UITableView(view);
    table->setObjectName(u"m_pTableView"_s);
    table->setGeometry(view->rect());
    table->setRowInset(5, 5);
    table->setDataSource(source);
    table->setDelegate(delegate);
    return table;
}

UIButton* addFooterButton(UITableView* table, const QString& title, QObject* target, std::function<void()> action)
{
    // Created without a parent; it is handed to the table below, once the button is in place.
    auto* footer = new QWidget;
    footer->setObjectName(u"footerView"_s);
    footer->resize(PhoneScreen::kWidth, 80);
    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s);
    // Without the picture the button still gets a usable size. On a screen 320 wide, 310 by 45
    // puts it at x = 5, and from y = 20 it ends at 65 of the footer's 80.
    const QSize size = buttonImage.isNull() ? QSize(310, 45) : buttonImage.size();
    UIButton* button = newButtonWithImage(
        buttonImage, UIImage(), QRect((PhoneScreen::kWidth - size.width()) / 2, 20, size.width(), size.height()),
        title, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16), target, std::move(action),
        QPointF(0, -1), footer);
    button->setObjectName(u"m_pSureButton"_s);
    table->setTableFooterView(footer);
    return button;
}

QString groupedCellBackgroundName(int row, int rows)
{
    // The single row has to be tested first, because row 0 of 1 is both first and last. With three
    // rows, 0 gives the top, 1 the sides only and 2 the bottom.
    if (rows == 1)
        return u"common_cell_tableViewCell_Around.png"_s;
    if (row == 0)
        return u"common_cell_tableViewCell_Top.png"_s;
    if (row == rows - 1)
        return u"common_cell_tableViewCell_Bottom.png"_s;
    return u"common_cell_tableViewCell_LeftAndRight.png"_s;
}

UIImage cellBackgroundNamed(const QString& name)
{
    // Margins run left, top, right, bottom: 15 at the sides, 22 above and below.
    return imageScaleNamed(name, QMarginsF(15, 22, 15, 22));
}

UIImage groupedCellBackground(int row, int rows)
{
    return cellBackgroundNamed(groupedCellBackgroundName(row, rows));
}

QLabel* newRowLabel(const QString& text, const QRect& frame, const QFont& font, QWidget* cell)
{
    QLabel* label = newLabelWithText(text, frame, font, darkGrey(), cell);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QRect formTitleFrame(int height)
{
    return {10, 0, 80, height};
}

// The title column ends at 10 + 80 = 90, so values start 2 points after it and end at 292.
QRect formValueFrame(int height)
{
    return {92, 0, 200, height};
}

QLabel* newFormTitle(const QString& text, int height, QWidget* cell)
{
    return newRowLabel(text, formTitleFrame(height), UIFont::systemFontOfSize(15), cell);
}

QColor darkGrey()
{
    return {79, 82, 87};
}

} // namespace ScreenCommon
