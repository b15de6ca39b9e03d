/*
 * Shows one payee as three centred labels. The constructor only fills in the texts; resizeEvent
 * places the labels by the static column frames and fits the type of the account number.
 */
#include "screens/pay/search/paysearchtableviewcell.h"

#include "platform/ui/uifont.h"
#include "screens/common/screencommon.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace {
// The frame stays empty here, because the first resize of the cell sets it.
QLabel* column(const QString& text, QWidget* cell)
{
    QLabel* label = ScreenCommon::newRowLabel(text, QRect(), UIFont::systemFontOfSize(13), cell);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

PaySearchTableViewCell::PaySearchTableViewCell(const ZQAccordConditionAccountData& payee, QWidget* parent)
    : UITableViewCell(parent)
    , m_pNameLabel(column(payee.accountName(), this))
    , m_pBankLabel(column(payee.accountOpenBankName(), this))
    , m_pAccountLabel(column(payee.accountNo(), this))
{
    m_pNameLabel->setObjectName(u"nameLabel"_s);
    m_pBankLabel->setObjectName(u"bankLabel"_s);
    m_pAccountLabel->setObjectName(u"accountLabel"_s);
    m_pBankLabel->setWordWrap(true);
}

// The columns meet without gaps: 5 + 70 = 75, 75 + 95 = 170, 170 + 135 = 305. A change to one
// width has to move the left edges after it.
QRect PaySearchTableViewCell::nameFrame(int height)
{
    return {5, 0, 70, height};
}

QRect PaySearchTableViewCell::bankFrame(int height)
{
    return {75, 0, 95, height};
}

QRect PaySearchTableViewCell::accountFrame(int height)
{
    return {170, 0, 135, height};
}

void PaySearchTableViewCell::resizeEvent(QResizeEvent* event)
{
    UITableViewCell::resizeEvent(event);
    // The last row is taller; its texts stay in the row's upper 44 points,
    // level with the other rows'.
    const int height = qMin(this->height(), 44);
    m_pNameLabel->setGeometry(nameFrame(height));
    m_pBankLabel->setGeometry(bankFrame(height));
    m_pAccountLabel->setGeometry(accountFrame(height));
    // A long account number is shown in full in a smaller type.
    const int room = m_pAccountLabel->width() - 2;
    // The search starts from 13 each time, not from the label's present font, so repeated resizes
    // give the same result. It ends at 9 even if the number is still wider than the room of 133.
    int size = 13;
    while (size > 9 && QFontMetrics(UIFont::systemFontOfSize(size)).horizontalAdvance(m_pAccountLabel->text()) > room)
        --size;
    m_pAccountLabel->setFont(UIFont::systemFontOfSize(size));
}
