/*
 * Draws the settings menu as a table over a background picture. The view is the table's data
 * source and delegate at once: the table asks it for cells built from two parallel lists, and a
 * tap goes on to the view's own delegate as a bare row number.
 */
#include "screens/settings/settingview.h"

#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/settings/settingviewdelegate.h"
#include "widgets/controlfactory.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// Icons and titles are paired by position, and that position is also what the delegate receives,
// so both lists must keep the order of SettingViewController::Row. Position 4, for example, holds
// the feedback icon and title and equals FeedbackRow.
SettingView::SettingView(const QRect& frame, SettingViewDelegate* delegate, QWidget* parent)
    : QWidget(parent),
      m_delegate(delegate),
      m_iconArray{u"setting_icon_receipt.png"_s, u"setting_icon_share.png"_s,    u"setting_icon_like.png"_s,
                  u"setting_icon_faq.png"_s,     u"setting_icon_feedback.png"_s, u"setting_icon_about.png"_s},
      m_titleArray{u"收款账户管理"_s, u"分享给好友"_s, u"去评分"_s, u"常见问题"_s, u"意见反馈"_s, u"关于"_s}
{
    setGeometry(frame);
    newImageViewWithImage(UIImage::imageNamed(u"setting_img_settingBG.png"_s), rect(), this)
        ->setObjectName(u"settingBackground"_s);
    m_pTableView = new UITableView(this);
    m_pTableView->setObjectName(u"settingTableView"_s);
    // Below the status bar's height, as wide as the part the drawer uncovers.
    m_pTableView->setGeometry(0, 20, kRowWidth, frame.height() - 20);
    // Rows come from this object's callbacks, so both roles are set before the reload.
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);
    m_pTableView->reloadData();
}

int SettingView::numberOfRowsInSection(UITableView*, int)
{
    return int(m_titleArray.size());
}

UITableViewCell* SettingView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new UITableViewCell;
    cell->setSelectedBackgroundImage(UIImage::imageNamed(u"setting_cell_selectEffect.png"_s));
    // Child widgets would otherwise take the mouse events themselves; letting them through makes a
    // tap on the icon, title, arrow or line land on the cell beneath.
    auto pass = [](QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); };
    pass(newImageViewWithImage(UIImage::imageNamed(m_iconArray.value(path.row)), QRect(10, 14, 19, 19), cell));
    QLabel* title = newLabelWithText(m_titleArray.value(path.row), QRect(39, 0, 180, kRowHeight),
                                     UIFont::boldSystemFontOfSize(15), QColor(Qt::white), cell);
    title->setObjectName(u"settingTitle"_s);
    pass(title);
    pass(newImageViewWithImage(UIImage::imageNamed(u"common_icon_arrow.png"_s), QRect(232, 16, 8, 13), cell));
    // The line ends exactly at the row's lower edge: 43 + 2 = 45, which is kRowHeight.
    pass(newImageViewWithImage(UIImage::imageNamed(u"setting_cell_settingTableViewLine.png"_s),
                               QRect(0, 43, kRowWidth, 2), cell));
    return cell;
}

void SettingView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    table->deselectRowAtIndexPath(path, true);
    if (m_delegate)
        m_delegate->gotoViewWithIndex(path.row);
}
