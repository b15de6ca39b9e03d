/*
 * Lays out one account line from a background picture, a text label and a mark picture, all
 * created in the constructor. The marked state has no flag of its own: it is the mark picture's
 * hidden state, which setMarked changes and isMarked reads.
 */
#include "screens/receive/setup/payeesettingselectaccounttableviewcell.h"

#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/receive/receivecommon.h"

#include <QLabel>

using namespace Qt::StringLiterals;

PayeeSettingSelectAccountTableViewCell::PayeeSettingSelectAccountTableViewCell(QWidget* parent)
    : UITableViewCell(parent)
    , m_pCellImageView(new UIImageView(this))
    , m_pAccountLabel(new QLabel(this))
    , m_pSelectImageView(new UIImageView(UIImage::imageNamed(u"receipt_icon_selected.png"_s), this))
{
    m_pCellImageView->setObjectName(u"cellImageView"_s);
    m_pAccountLabel->setObjectName(u"accountLabel"_s);
    m_pSelectImageView->setObjectName(u"selectImageView"_s);
    // Lets taps on the pictures and the text fall through to the cell, which would otherwise not
    // receive them.
    for (QWidget* w : {static_cast<QWidget*>(m_pCellImageView), static_cast<QWidget*>(m_pAccountLabel),
                       static_cast<QWidget*>(m_pSelectImageView)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pAccountLabel->setFont(UIFont::systemFontOfSize(15));
    // Without this QLabel would guess the format, and an account name containing markup would be
    // rendered instead of shown literally.
    m_pAccountLabel->setTextFormat(Qt::PlainText);
    QPalette pal = m_pAccountLabel->palette();
    pal.setColor(QPalette::WindowText, ReceiveCommon::darkGrey());
    m_pAccountLabel->setPalette(pal);
    m_pSelectImageView->hide();
}

void PayeeSettingSelectAccountTableViewCell::setMarked(bool marked)
{
    m_pSelectImageView->setVisible(marked);
}

bool PayeeSettingSelectAccountTableViewCell::isMarked() const
{
    // isVisible() would be false for a marked line as long as the cell or one of its ancestors
    // isn't shown; isHidden() doesn't depend on them.
    return !m_pSelectImageView->isHidden();
}

void PayeeSettingSelectAccountTableViewCell::resizeEvent(QResizeEvent* event)
{
    UITableViewCell::resizeEvent(event);
    m_pCellImageView->setGeometry(rect());
    m_pCellImageView->lower();
    // A missing picture counts as 20 x 20, so the layout stays the same. In a cell 300 wide the
    // mark then starts at 265, and the label runs from 15 to 255, leaving a gap of 10.
    const QSize mark = m_pSelectImageView->image().isNull() ? QSize(20, 20) : m_pSelectImageView->image().size();
    m_pSelectImageView->setGeometry(width() - mark.width() - 15, (height() - mark.height()) / 2, mark.width(),
                                    mark.height());
    m_pAccountLabel->setGeometry(15, 0, width() - mark.width() - 40, height());
}
