#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/zqtoolbardelegate.h"

#include <QSize>
#include <QWidget>

class UIButton;
class ZQBarButtonItem;

// The bar with "取消" and "确定" that rides on the keyboard of a text field
// (the screen makes it the field's input accessory view): 44 high across
// the screen, black translucent. It only reports taps; closing the keyboard
// is the screen's business.
class ZQToolbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit ZQToolbar(ZQToolbarDelegate* delegate, QWidget* parent = nullptr);

    void setDelegate(ZQToolbarDelegate* delegate) { m_delegate = delegate; }
    ZQToolbarDelegate* delegate() const { return m_delegate.get(); }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // 49 by 29 by default; the pickers' bar has a 60 by 30 one.
    void setConfirmButtonSize(const QSize& size);
    UIButton* confirmButton() const { return m_pConfirmButton; }
    ZQBarButtonItem* cancelButton() const { return m_pCancelButton; }

Q_SIGNALS:
    // After the delegate has been told.
    void cancelTapped();
    void confirmTapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutItems();
    DelegatePointer<ZQToolbarDelegate> m_delegate;
    ZQBarButtonItem* m_pCancelButton;
    UIButton* m_pConfirmButton;
    int m_tag = 0;
};
