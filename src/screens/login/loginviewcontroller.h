#pragma once

#include "widgets/base/zqcallbackcontroller.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqtoolbardelegate.h"

#include <QString>

class UIButton;
class UIScrollView;
class UITextField;
class ZQAsyncImageCodeView;
class ZQTextFormatView;

// The login with the online-banking user name, password and the picture
// code. "newLogin2" checks the credentials; for an eligible customer
// "queryUserInfo" decides: logged in at once on a bound device (posting
// "AppLoginSuccess", upon which the opener closes this screen), or on to
// the device binding. Every refusal says its own notice; every attempt
// spends the picture code.
class LoginViewController : public ZQCallBackController, public UITextFieldDelegate, public ZQToolbarDelegate
{
    Q_OBJECT
public:
    enum FieldTag { UserNameTag = 272, UserSecTag = 273, UserCodeTag = 274 };
    enum ConnectID { LoginConnection = 1, UserInfoConnection = 11 };

    static constexpr int kRowWidth = 309;
    static constexpr int kPasswordMaxLength = 18;
    static constexpr int kCodeLength = 4;
    static constexpr int kKeyboardScrollMs = 500;
    static inline const QString kLoginUserNameKey = QStringLiteral("LoginUserNameKey");

    explicit LoginViewController(QObject* parent = nullptr);
    ~LoginViewController() override;

    // The login button and the code field's bar confirm.
    void clickLogin();
    void clickLoadImageCode();
    // Toggles remembering the user name.
    void actionOfSortUser();
    // Ends editing of the three fields and scrolls back.
    void hidenKeyboard();

    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    UITextField* userName() const { return m_userName; }
    UITextField* userSec() const { return m_userSec; }
    UITextField* userCode() const { return m_userCode; }
    UIScrollView* scrollerView() const { return m_scrollerView; }
    ZQAsyncImageCodeView* asyncImageView() const { return m_asyncImageView; }
    UIButton* loginButton() const { return m_LoginButton; }
    UIButton* buttonSortUser() const { return m_buttonSortUser; }
    UIButton* leftButton() const { return m_pLeftButton; }
    bool isShowUserImageFlag() const { return m_isShowUserImageFlag; }

    // UITextFieldDelegate
    void textFieldDidBeginEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textFieldShouldChangeCharactersInRange(UITextField* field, int location, int length,
                                                const QString& replacement) override;
    bool textFieldShouldReturn(UITextField* field) override;
    // ZQToolbarDelegate
    void ZQToolbarConfirm(ZQToolbar* toolbar) override;
    void ZQToolbarCancel(ZQToolbar* toolbar) override;

protected:
    void viewDidLoad() override;
    // The password field gives nothing away by copy or cut.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addViews();
    UITextField* newField(int tag, const QString& placeholder, const QRect& frame, QWidget* parent);
    void showSortUserImage();
    void startNetAction();
    void endNetAction();
    void disableAllControl();
    void enableAllControl();
    void setControlsEnabled(bool enabled);
    void loginAnswer(const Node& data, int netState);
    void userInfoAnswer(const Node& data, int netState);
    // A code serves one attempt: a new picture for the next one.
    void resetCode();
    void showNote(const QString& text);
    void scrollTo(int offset);

    UIScrollView* m_scrollerView = nullptr;
    UITextField* m_userName = nullptr;
    UITextField* m_userSec = nullptr;
    UITextField* m_userCode = nullptr;
    UIButton* m_pLeftButton = nullptr;
    ZQAsyncImageCodeView* m_asyncImageView = nullptr;
    UIButton* m_LoginButton = nullptr;
    bool m_isShowUserImageFlag = false;
    UIButton* m_buttonSortUser = nullptr;
    UIButton* m_pSortUserArea = nullptr;
    UIButton* m_pReloadButton = nullptr;
};
