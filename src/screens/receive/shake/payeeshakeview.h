#pragma once

#include <QPointer>
#include <QWidget>

class PayeeShakeViewController;
class QLabel;
class UIImageView;
class ZQShakeAnimatedView;

// The receive shake screen's view: the receiving account on a rounded
// panel, the shake picture that a tap starts a shake with, the hint below
// it and the shake animation that takes their place while a shake runs.
class PayeeShakeView : public QWidget
{
    Q_OBJECT
public:
    PayeeShakeView(const QRect& frame, PayeeShakeViewController* delegateController, QWidget* parent = nullptr);

    // Hides picture and hint, shows and plays the animation; and back.
    void startViewAnima();
    void stopViewAnima();
    bool isAnimating() const;

    // "%@  %@\n%@": the holder's name, the number, the bank.
    static QString accountText(const QString& name, const QString& number, const QString& bank);

    QLabel* accountLabel() const { return m_pAccountLabel; }
    UIImageView* imageView() const { return m_pImageView; }
    QLabel* textView() const { return m_pTextView; }
    ZQShakeAnimatedView* shakeView() const { return m_pShakeView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<PayeeShakeViewController> m_delegateController;
    QLabel* m_pAccountLabel = nullptr;
    UIImageView* m_pImageView = nullptr;
    QLabel* m_pTextView = nullptr;
    ZQShakeAnimatedView* m_pShakeView = nullptr;
};
