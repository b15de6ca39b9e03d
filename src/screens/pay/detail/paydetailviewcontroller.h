#pragma once

#include "screens/pay/detail/paydetailviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

#include <QPointer>

class PayDetailView;
class PaySearchViewController;

// The wait for the payee's answer and the booking: polls the server until
// the payee has accepted (or refused, or the wait runs out), then takes the
// withdrawal password, sends it only as a PIN block and books the transfer.
// A booking whose answer is lost is not taken for a failure: the server is
// asked once more how the order stands, and its word is what the payer sees.
class PayDetailViewController : public ZQCallBackController, public PayDetailViewDelegate
{
    Q_OBJECT
public:
    enum Connection { StatusConnection = 1, ConfirmConnection = 2, BookedStatusConnection = 3 };
    enum AlertTag { TimeoutAlertTag = 100, RefusedAlertTag = 101, FailedAlertTag = 102, UnknownOutcomeAlertTag = 103 };

    PayDetailViewController(PaySearchViewController* paySearchViewController, const QString& moneyString,
                            const QString& payerAccount, const QString& payee, const QString& payeeAccount,
                            const QString& openBank);

    void mainTimerMethod() override;
    void requestQryReceiveStateResult() override;
    void confirmButtonEvents() override;
    void requestAllBankTransferConfirm();
    void gotoPayResultView();
    void backButtonEvents();

    // The fields of the "付款成功" event after the standard ones, from the
    // system date and the confirmed amount.
    static QStringList successTrackValues(const QString& tranAmt);

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;
    void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) override;

    PayDetailView* payDetailView() const { return m_pPayDetailView; }
    PaySearchViewController* paySearchViewController() const;
    QString tranAmt() const { return m_tranAmt; }

protected:
    void viewDidLoad() override;

private:
    void stopWaiting();
    void statusAnswer(const Node& data);
    void bookedStatusAnswer(int netState, const Node& data);
    void showAlert(const QString& message, int tag);
    void returnToPaySearch();

    QPointer<PaySearchViewController> m_paySearchViewController;
    QString m_moneyString;
    QString m_payerAccount;
    QString m_payee;
    QString m_payeeAccount;
    QString m_openBank;
    QString m_tranAmt;
    PayDetailView* m_pPayDetailView = nullptr;
};
