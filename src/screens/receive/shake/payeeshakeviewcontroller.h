#pragma once

#include "screens/common/gravityviewcontroller.h"
#include "screens/receive/search/payeesearchcontroller.h"

#include <QPointer>

class PayeeShakeView;

// Where a payee with a receiving account announces himself: a shake (or a
// tap on the shake picture) finds his position, which goes to the server
// with his account; once accepted, the incoming requests are presented over
// this screen.
class PayeeShakeViewController : public GravityViewController
{
    Q_OBJECT
public:
    enum Connection { QryReceiveAccountConnection = 1, SendReceiveConnection = 11 };

    explicit PayeeShakeViewController(QObject* parent = nullptr);

    PayeeShakeView* payeeShakeView() const { return m_pPayeeShakeView; }
    bool isPopShakeView() const { return m_bIsPopShakeView; }
    // The request list presented over this screen, while it is.
    PayeeSearchController* searchController() const { return m_pSearchController; }

    void requestQryReceiveAccount();
    void popSearchView();
    void manueStartShake();
    void backButtonEvents();

    // "sendReceiveRequest": the signed prefix, the account and the position
    // (written with six decimals; 0 for an unknown position).
    static QString announcementBody(const QString& accountSeqID, const QVariant& location);
    // "qryReceiveAccount" as this screen sends it: seconds, no leading "&".
    static QString qryReceiveAccountBody();

    void handleGravityAnimation() override;
    void handleSuccessGravity() override;
    void handleLocationSuccess(const Notification& notification) override;
    void handleLocationFail() override;

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    PayeeShakeView* m_pPayeeShakeView = nullptr;
    QPointer<PayeeSearchController> m_pSearchController;
    bool m_bIsPopShakeView = false;
    // The position search under way was started by a shake on this screen.
    bool m_bShakeInSelfView = false;
};
