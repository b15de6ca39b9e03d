#pragma once

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class UIImageView;

// Two hands shaking phones while a shake search runs: the left and right
// pictures step through three frames every half second, rising a little on
// each step. Always 224 by 107 points. Nothing in it is interactive.
class ZQShakeAnimatedView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 224;
    static constexpr int kHeight = 107;
    static constexpr int kStepMs = 500;

    // At 0, 0.
    explicit ZQShakeAnimatedView(QWidget* parent = nullptr);
    // Centred in frame (whole-number halves of the differences).
    explicit ZQShakeAnimatedView(const QRect& frame, QWidget* parent = nullptr);
    ~ZQShakeAnimatedView() override;

    // Restarts the step timer; the steps go on from where they are.
    void play();
    // Stops the timer; the pictures stay as they are.
    void stop();
    bool isPlaying() const { return m_pTimer != nullptr; }
    int count() const { return m_nCount; }

    UIImageView* leftImageView() const { return m_pLeftImageView; }
    UIImageView* rightImageView() const { return m_pRightImageView; }

    // One tick of the step timer; the timer calls it (public so that a
    // test can step it without waiting).
    void step();

private:
    void showFrame(int frame, int rise);
    UIImageView* m_pLeftImageView;
    UIImageView* m_pRightImageView;
    QPointer<QTimer> m_pTimer;
    int m_nCount = 0;
};
