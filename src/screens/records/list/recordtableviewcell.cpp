/*
 * Shows one record as four centred texts over a row picture. A show method fills the texts,
 * converting the raw date, amount and state for display, and setRowImage chooses the picture.
 * Placing the parts and fitting the font sizes happens in resizeEvent alone, so texts are best set
 * before the row gets its size: a text set later keeps the old font size until the next resize.
 */
#include "screens/records/list/recordtableviewcell.h"

#include "core/format/formathelpers.h"
#include "core/store/systemdate.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "screens/records/recordcalendar.h"
#include "screens/records/recordstate.h"

#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFontSize = 13;
constexpr int kSmallestFontSize = 8;
// The texts stand in the rows' common 44 points; the last row's extra
// height is its picture's bottom edge.
constexpr int kTextHeight = 44;

QLabel* column(const QString& name, QWidget* cell)
{
    // The empty rectangle is only a start; resizeEvent gives the label its column.
    QLabel* label = ScreenCommon::newRowLabel(QString(), QRect(), UIFont::systemFontOfSize(kFontSize), cell);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The label's text in the largest size up to 13 points that fits its width.
void shrinkToFit(QLabel* label)
{
    const int room = label->width();
    // Starting from the full size each time lets a text grow again when its label gets wider or
    // its content shorter.
    int size = kFontSize;
    // Measures the text anew at each size and stops at 8 points even if it is still too wide. In
    // the 90-wide date column a text 96 wide at 13 points is set in 12 if it measures 90 or less
    // there.
    while (size > kSmallestFontSize
           && QFontMetrics(UIFont::systemFontOfSize(size)).horizontalAdvance(label->text()) > room)
        --size;
    label->setFont(UIFont::systemFontOfSize(size));
}
} // namespace

RecordTableViewCell::RecordTableViewCell(QWidget* parent)
    : UITableViewCell(parent)
    , m_pCellImageView(new UIImageView(this))
    , m_pDateLabel(column(u"dateLabel"_s, this))
    , m_pMoneyLabel(column(u"moneyLabel"_s, this))
    , m_pNameLabel(column(u"nameLabel"_s, this))
    , m_pStateLabel(column(u"stateLabel"_s, this))
{
    m_pCellImageView->setObjectName(u"cellImageView"_s);
    // The picture spans the row, so mouse events have to pass through it to the cell.
    m_pCellImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the picture beneath the labels, which would otherwise depend on the order of creation.
    m_pCellImageView->lower();
    setSelectionEnabled(false);
    setRowImage(false);
}

QRect RecordTableViewCell::dateFrame(int height)
{
    // The columns run from 5 to 95, 90 to 170, 170 to 250 and 250 to 305, all inside the picture's
    // 5 to 315.
    return {5, 0, 90, height};
}

QRect RecordTableViewCell::moneyFrame(int height)
{
    return {90, 0, 80, height};
}

QRect RecordTableViewCell::nameFrame(int height)
{
    return {170, 0, 80, height};
}

QRect RecordTableViewCell::stateFrame(int height)
{
    return {250, 0, 55, height};
}

void RecordTableViewCell::setRowImage(bool lastRecord)
{
    m_pCellImageView->setImage(ScreenCommon::cellBackgroundNamed(
        lastRecord ? u"common_cell_tableViewCell_Bottom.png"_s : u"common_cell_tableViewCell_LeftAndRight.png"_s));
}

void RecordTableViewCell::showPaymentRecord(const Node& record)
{
    m_pDateLabel->setText(formatDateString(record.stringByKey(u"tranDate"_s)));
    m_pMoneyLabel->setText(amountStringFromOldAmountString(record.stringByKey(u"tranAmt"_s)));
    m_pNameLabel->setText(record.stringByKey(u"userName"_s));
    const RecordState::Look look = RecordState::paymentState(record.stringByKey(u"tranState"_s));
    setState(look.text, look.colour);
}

void RecordTableViewCell::showReceiptRecord(const PayeeListData& record)
{
    m_pDateLabel->setText(RecordCalendar::dayText(SystemDate::systemDate().date()));
    m_pMoneyLabel->setText(amountStringFromOldAmountString(record.tranAmt()));
    m_pNameLabel->setText(record.payerName());
    const RecordState::Look look = RecordState::receiptState(record.paymentState());
    setState(look.text, look.colour);
}

void RecordTableViewCell::setState(const QString& text, const QColor& colour)
{
    m_pStateLabel->setText(text);
    // Changing a copy of the label's own palette leaves its other colours as they were.
    QPalette palette = m_pStateLabel->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_pStateLabel->setPalette(palette);
}

void RecordTableViewCell::resizeEvent(QResizeEvent* event)
{
    UITableViewCell::resizeEvent(event);
    m_pCellImageView->setGeometry(5, 0, 310, height());
    // In a last row 50 high the picture gets all 50 while the texts get 44, so they sit at the
    // same height as in the other rows.
    const int textHeight = qMin(height(), kTextHeight);
    m_pDateLabel->setGeometry(dateFrame(textHeight));
    m_pMoneyLabel->setGeometry(moneyFrame(textHeight));
    m_pNameLabel->setGeometry(nameFrame(textHeight));
    m_pStateLabel->setGeometry(stateFrame(textHeight));
    // Comes after the geometry, because shrinkToFit reads each label's width.
    for (QLabel* label : {m_pDateLabel, m_pMoneyLabel, m_pNameLabel, m_pStateLabel})
        shrinkToFit(label);
}
