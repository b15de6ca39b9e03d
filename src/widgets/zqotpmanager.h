#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <optional>

class QWidget;

// The countdown of a one-time password sent by text message: valid for two
// minutes, a new one may be asked for after one. It shows where the
// password went with the seconds left from 120 down, reveals the resend
// button at 60, and at 0 declares it spent and locks the field until a new
// one is asked for. It drives the controls a screen gives it (not owned)
// and owns only its timer and the seconds label. Main thread.
class ZQOtpManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZQOtpManager)
public:
    static constexpr int kValiditySeconds = 120;
    static constexpr int kResendAtSeconds = 60;
    static constexpr int kTickMs = 1000;

    static inline const QString kSentText = QStringLiteral("手机动态密码已经发送到%1,请在      秒内输入。");
    static inline const QString kExpiredText = QStringLiteral("手机动态密码已失效，请点击重新发送。");
    static inline const QString kOtpPlaceholder = QStringLiteral("请输入手机动态密码");
    static inline const QString kExpiredPlaceholder = QStringLiteral("请重新获取");
    static inline const QString kPasswordPlaceholder = QStringLiteral("请输入取款密码");

    // passWordTextField may be null (the binding screen has none).
    ZQOtpManager(QWidget* resendButton, QLabel* phoneNumberLabel, QLineEdit* otpTextField,
                 QLineEdit* passWordTextField, QObject* parent = nullptr);
    ~ZQOtpManager() override;

    // A password was just sent: with a number, says where; restarts the
    // count from 120 with a single timer whose first tick comes at once.
    void startTimerWithPhoneNumber(const std::optional<QString>& phoneNumber);
    // One second has passed.
    void timeNext();
    // Before a new password is asked for.
    void resendButtonTap();
    // The message was not sent; the count, if any, runs on.
    void otpSendFail();
    // "020" (wrong password) empties the fields and the count runs on; any
    // other code spends the password.
    void verfiyWithErrorCode(const QString& code);
    void verfiySuccess();
    void otherVerfiyFail();
    // Stops the timer; nothing else changes.
    void timerInvalidate();

    int timerCount() const { return m_nTimerCount; }
    bool isCounting() const { return m_timer.isActive(); }
    QLabel* countDownLabel() const { return m_countDownLabel; }

private:
    void expire();
    void placeCountDownLabel();

    QPointer<QLineEdit> m_otpTextField;
    QPointer<QLineEdit> m_passWordTextField;
    QTimer m_timer;
    QPointer<QLabel> m_phoneNumberLabel;
    QPointer<QLabel> m_countDownLabel;
    QPointer<QWidget> m_resendButton;
    int m_nTimerCount = 0;
};
