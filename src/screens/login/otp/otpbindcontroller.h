#pragma once

#include "core/net/connection_parser_delegate.h"
#include "platform/ui/uiviewcontroller.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqtoolbardelegate.h"

#include <QString>
#include <memory>

class UIButton;
class UITextField;
class ZQLineLabel;
class ZQOtpManager;

// The device binding after a login on a device that is not bound yet: asks
// the bank for the customer's mobile number, has a one-time password sent
// there and verifies the typed one. Success logs the customer in and posts
// "AppLoginSuccess"; the opener of the login closes both screens.
class OtpBindController : public UIViewController, public Connection_Parser_Delegate, public UITextFieldDelegate,
                          public ZQToolbarDelegate
{
    Q_OBJECT
public:
    enum ConnectID { MobileConnection = 1, SendConnection = 10, VerifyConnection = 11 };

    explicit OtpBindController(QObject* parent = nullptr);
    ~OtpBindController() override;

    void getPhoneNumber();
    void sendOtp();
    // "重新获取".
    void clickSendOtp();
    // The confirm button and the bar's confirm.
    void clickSure();
    void backButtonEvents();
    void hideKeyboard();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    // The number as shown: its first three characters, "****" and its last
    // four; a number with "*" already is kept; one too short to hide
    // anything (fewer than seven characters) shows as "****" alone.
    static QString maskedMobileNumber(const QString& number);

    ZQOtpManager* otpManager() const { return m_otpManager.get(); }
    UITextField* otpField() const { return m_otpField; }
    UIButton* otpButton() const { return m_otpButton; }
    ZQLineLabel* otpShowLable() const { return m_otpShowLable; }
    UIButton* leftButton() const { return m_pLeftButton; }
    UIButton* sureButton() const { return m_pSureButton; }
    QString phoneNumber() const { return m_phoneNumber; }

    bool textFieldShouldReturn(UITextField* field) override;
    void ZQToolbarConfirm(ZQToolbar* toolbar) override;
    void ZQToolbarCancel(ZQToolbar* toolbar) override;

protected:
    void viewDidLoad() override;

private:
    void addViews();
    void fitOtpFieldFont();
    void startNetAction();
    void endNetAction();
    void mobileAnswer(const Node& data, int netState);
    void sendAnswer(const Node& data, int netState);
    void verifyAnswer(const Node& data, int netState);

    std::unique_ptr<ZQOtpManager> m_otpManager;
    UITextField* m_otpField = nullptr;
    UIButton* m_otpButton = nullptr;
    ZQLineLabel* m_otpShowLable = nullptr;
    UIButton* m_pLeftButton = nullptr;
    QString m_phoneNumber;
    UIButton* m_pSureButton = nullptr;
};
