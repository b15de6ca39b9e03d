#pragma once

#include "platform/ui/uitableview.h"

class QLabel;
class UIImageView;

// One line of the own-account list: its background picture, the account
// text and, on the marked line, the mark picture at the right.
class PayeeSettingSelectAccountTableViewCell : public UITableViewCell
{
    Q_OBJECT
public:
    explicit PayeeSettingSelectAccountTableViewCell(QWidget* parent = nullptr);

    UIImageView* cellImageView() const { return m_pCellImageView; }
    QLabel* accountLabel() const { return m_pAccountLabel; }
    UIImageView* selectImageView() const { return m_pSelectImageView; }

    void setMarked(bool marked);
    bool isMarked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UIImageView* m_pCellImageView;
    QLabel* m_pAccountLabel;
    UIImageView* m_pSelectImageView;
};
