/*
 * Runs the life of a one-time password on a screen's controls. startTimerWithPhoneNumber opens the
 * field and starts the timer; each tick goes to timeNext, which updates the seconds, shows the
 * resend button halfway and calls expire at zero. Verification results other than "020" end the
 * count early through otherVerfiyFail, which also ends in expire. The controls are held in guarded
 * pointers and tested before use, so one may be left out or destroyed first.
 */
#include "widgets/zqotpmanager.h"

#include "widgets/linefitting.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCountDownWidth = 25;
constexpr int kCountDownHeight = 20;
constexpr int kRowPitch = 24;
} // namespace

ZQOtpManager::ZQOtpManager(QWidget* resendButton, QLabel* phoneNumberLabel, QLineEdit* otpTextField,
                           QLineEdit* passWordTextField, QObject* parent)
    : QObject(parent), m_otpTextField(otpTextField), m_passWordTextField(passWordTextField),
      m_phoneNumberLabel(phoneNumberLabel), m_resendButton(resendButton)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The first tick came at once; the rest a second apart.
        if (m_timer.interval() != kTickMs)
            m_timer.setInterval(kTickMs);
        timeNext();
    });
    if (m_otpTextField)
        m_otpTextField->setPlaceholderText(kOtpPlaceholder);
    if (m_passWordTextField)
        m_passWordTextField->setPlaceholderText(kPasswordPlaceholder);
}

ZQOtpManager::~ZQOtpManager()
{
    m_timer.stop();
    // The seconds label is a child of the phone number label, not of this object; if that label
    // went first, the pointer is null and the delete does nothing.
    delete m_countDownLabel.data();
}

void ZQOtpManager::startTimerWithPhoneNumber(const std::optional<QString>& phoneNumber)
{
    if (phoneNumber && m_phoneNumberLabel) {
        // Set before the seconds label is placed, since its position is measured from this text.
        m_phoneNumberLabel->setText(kSentText.arg(*phoneNumber));
        if (!m_countDownLabel)
            placeCountDownLabel();
        if (m_countDownLabel)
            m_countDownLabel->show();
    }
    if (m_resendButton)
        m_resendButton->hide();
    if (m_otpTextField) {
        m_otpTextField->setEnabled(true);
        m_otpTextField->setPlaceholderText(kOtpPlaceholder);
    }
    m_timer.stop();
    // Interval 0 makes the first tick fire as soon as the event loop runs; the timeout handler
    // then sets 1000. That tick already takes the count from 120 to 119.
    m_timer.setInterval(0);
    m_timer.start();
    m_nTimerCount = kValiditySeconds;
}

void ZQOtpManager::placeCountDownLabel()
{
    QLabel* info = m_phoneNumberLabel;
    const QString text = info->text();
    // The gap for the seconds follows this character, so the text up to and including it is
    // measured.
    const qsizetype at = text.indexOf(u'在');
    const QString head = at < 0 ? text : text.left(at + 1);
    const QFont font = info->font();
    const TextRows rows = calculateRowWithFontAndWidth(head, font, info->width());
    const QFontMetricsF metrics(font);
    // Only the last row of the head counts for x. If the head takes two rows, y is 24 * (2 - 1) =
    // 24.
    const int x = int(std::floor(metrics.horizontalAdvance(head.mid(rows.lastLineStart)))) - 1;
    const int y = kRowPitch * (rows.rows - 1);

    auto* label = new QLabel(info);
    label->setObjectName(u"countDownLabel"_s);
    label->setGeometry(x, y, kCountDownWidth, kCountDownHeight);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    label->setStyleSheet(u"color: rgb(194, 27, 1); background: transparent;"_s);
    m_countDownLabel = label;
}

void ZQOtpManager::timeNext()
{
    --m_nTimerCount;
    if (m_nTimerCount >= 1 && m_nTimerCount <= kValiditySeconds - 1 && m_countDownLabel) {
        const QString seconds = QString::number(m_nTimerCount);
        // Shrinks to fit the little box, as the phone's labels do.
        QFont font = m_phoneNumberLabel ? m_phoneNumberLabel->font() : m_countDownLabel->font();
        const bool pixels = font.pixelSize() > 0;
        int size = pixels ? font.pixelSize() : font.pointSize();
        // Each tick starts again from the phone number label's font, so a size shrunk for three
        // digits does not stay for two; 6 is the smallest size this loop shrinks to.
        while (size > 6 && QFontMetricsF(font).horizontalAdvance(seconds) > kCountDownWidth) {
            --size;
            if (pixels)
                font.setPixelSize(size);
            else
                font.setPointSize(size);
        }
        m_countDownLabel->setFont(font);
        m_countDownLabel->setText(seconds);
    }
    if (m_nTimerCount == kResendAtSeconds && m_resendButton)
        m_resendButton->show();
    if (m_nTimerCount == 0) {
        m_timer.stop();
        expire();
    }
}

// Leaves the timer alone, so both callers stop it first. The locked field is opened again by
// startTimerWithPhoneNumber.
void ZQOtpManager::expire()
{
    if (m_countDownLabel) {
        m_countDownLabel->hide();
        m_countDownLabel->clear();
    }
    if (m_phoneNumberLabel)
        m_phoneNumberLabel->setText(kExpiredText);
    if (m_otpTextField) {
        m_otpTextField->clear();
        m_otpTextField->setEnabled(false);
        m_otpTextField->setPlaceholderText(kExpiredPlaceholder);
    }
    if (m_passWordTextField)
        m_passWordTextField->clear();
}

void ZQOtpManager::resendButtonTap()
{
    if (m_countDownLabel)
        m_countDownLabel->clear();
    if (m_otpTextField)
        m_otpTextField->clear();
    if (m_resendButton)
        m_resendButton->hide();
}

// Brings back the button that resendButtonTap hid, so that sending can be tried again.
void ZQOtpManager::otpSendFail()
{
    if (m_resendButton)
        m_resendButton->show();
    if (m_countDownLabel)
        m_countDownLabel->clear();
    if (m_otpTextField)
        m_otpTextField->clear();
}

void ZQOtpManager::verfiyWithErrorCode(const QString& code)
{
    if (code == u"020"_s) {
        if (m_otpTextField)
            m_otpTextField->clear();
        if (m_passWordTextField)
            m_passWordTextField->clear();
        return;
    }
    otherVerfiyFail();
}

void ZQOtpManager::verfiySuccess()
{
    otherVerfiyFail();
}

// The button is shown here because the count may end before it reaches 60, where timeNext would
// have shown it.
void ZQOtpManager::otherVerfiyFail()
{
    m_timer.stop();
    if (m_resendButton)
        m_resendButton->show();
    expire();
}

void ZQOtpManager::timerInvalidate()
{
    m_timer.stop();
}
