#pragma once

#include "core/records/zqaccordconditionaccountdata.h"
#include "platform/ui/uitableview.h"

class QLabel;

// One payee candidate: name, bank and account number (in full) in the three
// columns of the list's header.
class PaySearchTableViewCell : public UITableViewCell
{
    Q_OBJECT
public:
    explicit PaySearchTableViewCell(const ZQAccordConditionAccountData& payee, QWidget* parent = nullptr);

    // The columns, in points from the row's left edge, shared with the header.
    static QRect nameFrame(int height);
    static QRect bankFrame(int height);
    static QRect accountFrame(int height);

    QLabel* nameLabel() const { return m_pNameLabel; }
    QLabel* bankLabel() const { return m_pBankLabel; }
    QLabel* accountLabel() const { return m_pAccountLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pNameLabel;
    QLabel* m_pBankLabel;
    QLabel* m_pAccountLabel;
};
