#pragma once

#include "core/tree/node.h"
#include "widgets/zqalertview.h"

#include <QTimer>

class HtmlTextView;
class QLabel;
class UIButton;

// The bank's notice as a modal dialog: the title "公告", the notice as
// rendered HTML, one button and a 30-second countdown that presses the
// button by itself. It shows itself once its text is laid out, reports
// index 0 to its delegate (if any) under its tag, and deletes itself when
// it has closed; the creator keeps nothing.
class ZQHintMessageView : public ZQAlertView
{
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 30;

    ZQHintMessageView(const QString& firstButton, const QString& message, ZQAlertViewDelegate* delegate);
    ~ZQHintMessageView() override;

    // The notice's HTML from the launch configuration tree.
    static QString handlePopHintMegData(const Node& config);

    QString firstString() const { return m_firstString; }
    QString countdownText() const;
    int count() const { return m_nCount; }
    bool isCounting() const { return m_timer.isActive(); }
    // One second of the countdown (the timer's tick).
    void countdownTick();

    // The label text of a count: "%d秒", with a leading zero below 10.
    static QString countdownTextFor(int count);

protected:
    void layoutAlert() override;
    void paintEvent(QPaintEvent*) override;

private:
    void buttonPressed();

    QString m_firstString;
    HtmlTextView* m_pWebView = nullptr;
    UIButton* m_pButton = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pCountdownLabel = nullptr;
    QTimer m_timer;
    int m_nCount = kCountdownSeconds;
    QRect m_box;
};
