#pragma once

#include "platform/ui/uitableview.h"
#include "screens/receive/search/payeetableviewcelldelegate.h"
#include "widgets/delegatepointer.h"

#include <QColor>
#include <QString>

class QLabel;
class UIButton;
class UIImageView;
class ZQActivityIndicator;

// One incoming payment request: the person icon and the request's text,
// and for a waiting request the buttons "拒绝" and "接受" (type 1) or, once
// one was tapped, a spinner in their place (type 2). Type 0 is text only.
class PayeeTableViewCell : public UITableViewCell
{
    Q_OBJECT
public:
    enum Status { TextOnly = 0, WithButtons = 1, Busy = 2 };
    static constexpr int kTagBase = 256;

    explicit PayeeTableViewCell(PayeeTableViewCellDelegate* delegate, QWidget* parent = nullptr);

    void setCurStatus(int status);
    int curStatus() const { return m_nCurStatus; }
    void setText(const QString& text, const QColor& color);

    QLabel* payeeLabel() const { return m_pPayeeLabel; }
    UIImageView* iconView() const { return m_pIconView; }
    UIButton* refuseButton() const { return m_pRefuseButton; }
    UIButton* sureButton() const { return m_pSureButton; }
    ZQActivityIndicator* spinner() const { return m_pSpinner; }

    // The row text of a request state (integer value; not a number is 0).
    static QString textForState(const QString& state, const QString& payerName, const QString& amount);
    static QColor colorForState(const QString& state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCell();
    void fitText();

    DelegatePointer<PayeeTableViewCellDelegate> m_delegate;
    UIImageView* m_pIconView;
    QLabel* m_pPayeeLabel;
    UIButton* m_pRefuseButton;
    UIButton* m_pSureButton;
    ZQActivityIndicator* m_pSpinner;
    int m_nCurStatus = TextOnly;
};
