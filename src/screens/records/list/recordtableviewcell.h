#pragma once

#include "core/records/payeelistdata.h"
#include "core/tree/node.h"
#include "platform/ui/uitableview.h"

class QLabel;
class UIImageView;

// One record: date, amount, name and state in the columns of the list's
// header, over a 310-wide row picture 5 in from the left. A payment row
// shows a bank record, a receipt row one of this run's incoming requests.
class RecordTableViewCell : public UITableViewCell
{
    Q_OBJECT
public:
    explicit RecordTableViewCell(QWidget* parent = nullptr);

    // A "tranHistoryList" entry: tranDate, tranAmt, userName, tranState.
    void showPaymentRecord(const Node& record);
    // An incoming request; its date is the system date, the list holding
    // this run's requests only.
    void showReceiptRecord(const PayeeListData& record);
    // The row picture: the last record has the bottom one.
    void setRowImage(bool lastRecord);

    // The columns, in points from the row's left edge, shared with the header.
    static QRect dateFrame(int height);
    static QRect moneyFrame(int height);
    static QRect nameFrame(int height);
    static QRect stateFrame(int height);

    UIImageView* cellImageView() const { return m_pCellImageView; }
    QLabel* dateLabel() const { return m_pDateLabel; }
    QLabel* moneyLabel() const { return m_pMoneyLabel; }
    QLabel* nameLabel() const { return m_pNameLabel; }
    QLabel* stateLabel() const { return m_pStateLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setState(const QString& text, const QColor& colour);

    UIImageView* m_pCellImageView;
    QLabel* m_pDateLabel;
    QLabel* m_pMoneyLabel;
    QLabel* m_pNameLabel;
    QLabel* m_pStateLabel;
};
