#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class UIImageView;

// The notice "收款信息已发送" that fades in and out at the bottom of the
// request list after a repeated shake, then removes itself.
class PayeeShakePopView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 3000;

    // As large as its background picture, at the bottom edge of parent.
    explicit PayeeShakePopView(QWidget* parent);

    // Fades in from transparent, then hides.
    void showAnimation();
    // Fades out; at the end the notice leaves its parent and is deleted.
    void hide();

    qreal opacity() const;
    bool isFading() const { return m_pFade != nullptr; }

    UIImageView* iconView() const { return m_pIconView; }
    QLabel* textLabel() const { return m_pTextLabel; }

private:
    void fade(qreal from, qreal to, bool thenHide);

    UIImageView* m_pBackgroundView = nullptr;
    UIImageView* m_pIconView = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QGraphicsOpacityEffect* m_pOpacity = nullptr;
    QPointer<QPropertyAnimation> m_pFade;
};
