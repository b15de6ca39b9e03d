#pragma once

#include "platform/ui/uitableview.h"
#include "screens/pay/detail/paydetailviewdelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqtoolbardelegate.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;
class UIButton;
class PayPasswordField;

// The confirmation's view: the table of the payment's details, the
// withdrawal password row, the confirmation button (disabled until the
// payee has accepted) with its hint, and the two one-second timers of the
// wait: the overall one and the poll one.
class PayDetailView : public QWidget,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public UITextFieldDelegate,
                      public ZQToolbarDelegate
{
    Q_OBJECT
public:
    static constexpr int kPasswordTag = 1000;
    static constexpr int kEditingScroll = 150;

    // Starts both timers.
    PayDetailView(const QRect& frame, PayDetailViewDelegate* delegate, const QString& moneyString,
                  const QString& payerAccount, const QString& payee, const QString& payeeAccount,
                  const QString& openBank, QWidget* parent = nullptr);
    ~PayDetailView() override;

    // The timers repeat every second, the first tick at once. In manual mode
    // (tests) a running timer ticks only through mainTimerTick / timerTick.
    void initMainTimer();
    void releaseMainTimer();
    void initTimer();
    void releaseTimer();
    bool isMainTimerRunning() const { return m_bMainTimerRunning; }
    bool isTimerRunning() const { return m_bTimerRunning; }
    static void setManualTicksForTesting(bool manual);
    // One tick of either timer; nothing when it is not running.
    void mainTimerTick();
    void timerTick();

    bool canCallRequest() const { return m_bCanCallRequest; }
    void setCanCallRequest(bool can) { m_bCanCallRequest = can; }
    int mainTimerCount() const { return m_nMainTimerCount; }
    void setMainTimerCount(int count) { m_nMainTimerCount = count; }
    int pollCount() const { return m_nPollCount; }

    bool isEmptyPasswordTextField() const;
    bool isErrorPasswordLength() const;
    QString getPassword() const;
    void clearPassword();
    // The payee as the server confirmed him; enables the button as "确认付款".
    void refreshPayeeLabel(const QString& payee, const QString& account);
    void isShowTipsLabel(bool show);
    void hideKeyboard();

    QString moneyString() const { return m_moneyString; }
    QString payerAccount() const { return m_payerAccount; }
    QString payee() const { return m_payee; }
    QString payeeAccount() const { return m_payeeAccount; }
    QString openBank() const { return m_openBank; }

    UITableView* tableView() const { return m_pTableView; }
    PayPasswordField* passwordField() const { return m_pPasswordField; }
    UIButton* confirmButton() const { return m_pConfirmButton; }
    QLabel* tipsLabel() const { return m_pTipsLabel; }
    QLabel* payeeLabel() const { return m_pPayeeLabel; }
    QLabel* payeeAccountLabel() const { return m_pPayeeAccountLabel; }

    int numberOfSectionsInTableView(UITableView*) override { return 2; }
    int numberOfRowsInSection(UITableView*, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

    bool textFieldShouldChangeCharactersInRange(UITextField*, int location, int length,
                                                const QString& replacement) override;
    void textFieldDidBeginEditing(UITextField*) override;
    bool textFieldShouldReturn(UITextField*) override;
    void ZQToolbarConfirm(ZQToolbar*) override { hideKeyboard(); }
    void ZQToolbarCancel(ZQToolbar*) override { hideKeyboard(); }

private:
    void startTimer(std::unique_ptr<QTimer>& timer, void (PayDetailView::*tick)());

    DelegatePointer<PayDetailViewDelegate> m_delegate;
    QString m_moneyString;
    QString m_payerAccount;
    QString m_payee;
    QString m_payeeAccount;
    QString m_openBank;
    bool m_bCanCallRequest = true;
    int m_nMainTimerCount = 0;
    int m_nPollCount = 0;
    bool m_bMainTimerRunning = false;
    bool m_bTimerRunning = false;
    std::unique_ptr<QTimer> m_pMainTimer;
    std::unique_ptr<QTimer> m_pTimer;

    UITableView* m_pTableView = nullptr;
    PayPasswordField* m_pPasswordField = nullptr;
    UIButton* m_pConfirmButton = nullptr;
    QLabel* m_pTipsLabel = nullptr;
    QPointer<QLabel> m_pPayeeLabel;
    QPointer<QLabel> m_pPayeeAccountLabel;
};
