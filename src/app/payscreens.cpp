// The paying screens in the screenshot run, each with the data a payer
// would see there, so that a run without a server still shows them filled.

#include "core/records/zqaccordconditionaccountdata.h"
#include "core/records/zqaccountdata.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/pay/detail/paydetailview.h"
#include "screens/pay/detail/paydetailviewcontroller.h"
#include "screens/pay/detail/paypasswordfield.h"
#include "screens/pay/result/payresultviewcontroller.h"
#include "screens/pay/search/paysearchviewcontroller.h"
#include "screens/pay/shake/payshakeview.h"
#include "screens/pay/shake/payshakeviewcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"
#include "widgets/uitextfield.h"
#include "widgets/zqpickerview.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Wraps the body in a reply envelope with errCode 000, so that the records are read from it by the
// same paths as in a reply, such as Data/responseBody/accList. The body must be well-formed XML
// elements, and just the tree of the parse result is kept.
Node answer(const QByteArray& body)
{
    return XmlTreeBuilder::parse("<Data><errCode>000</errCode><errMsg/><responseBody>" + body
                                 + "</responseBody></Data>")
        .tree;
}

// 张三's two accounts, the first with its balance known.
void prepareAccounts()
{
    ZQAccountDataList accounts = ZQAccountData::getAccountInfoObjects(
        answer("<accList>"
               "<Element><accountNum>6222020000000001</accountNum><alias>工资卡</alias>"
               "<accountName>张三</accountName><openAccBank>Norvane银行</openAccBank></Element>"
               "<Element><accountNum>6222020000000002</accountNum><alias>---</alias>"
               "<accountName>张三</accountName><openAccBank>Norvane银行</openAccBank></Element>"
               "</accList>")
            .getArrayByString(u"Data/responseBody/accList"_s));
    // first() needs a list that is not empty, which the two elements above provide. The second
    // account is left without a balance.
    accounts.first()->setBalance(u"50000.00"_s);
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    // The login flag and the account list go into the shared store, so they remain there after
    // this shot.
    store.setIsLoginSuccess(true);
    store.dataDic().insert(kGlobalDataManager_QryPayerAccountList, QVariant::fromValue(accounts));
}

// Three payees at different banks. The last one, 钱一, is the payee that showDetail() pays, so name,
// number and bank must be changed in both places together. Here the whole answer is handed over,
// whereas prepareAccounts() picks the array out first.
QList<ZQAccordConditionAccountData> payees()
{
    return ZQAccordConditionAccountData::payeesFromAnswer(answer(
        "<receiveAccountList>"
        "<Element><reqSeqID>R1</reqSeqID><accountOpenBankName>东岳银行</accountOpenBankName>"
        "<accountNo>6217001234567890</accountNo><accountName>刘洋</accountName></Element>"
        "<Element><reqSeqID>R2</reqSeqID><accountOpenBankName>南湖商业银行</accountOpenBankName>"
        "<accountNo>6230009876543210</accountNo><accountName>陈静</accountName></Element>"
        "<Element><reqSeqID>R3</reqSeqID><accountOpenBankName>Norvane银行</accountOpenBankName>"
        "<accountNo>6222020000000009</accountNo><accountName>钱一</accountName></Element>"
        "</receiveAccountList>"));
}

// Lets the readiness check of the picker shot reach the screen that showShake() made. QPointer
// does not own the screen and turns null when it is deleted, so users test it first.
QPointer<PayShakeViewController>& shownShake()
{
    static QPointer<PayShakeViewController> shake;
    return shake;
}

// The same arrangement for the detail screen, needed because showDetail() returns nothing.
QPointer<PayDetailViewController>& shownDetail()
{
    static QPointer<PayDetailViewController> detail;
    return detail;
}

// The entry with 12.50 typed, as before a shake.
PayShakeViewController* showShake(AppDelegate& app)
{
    // The accounts have to be in the store before the controller is made, so that it can find them
    // from the start.
    prepareAccounts();
    auto* shake = new PayShakeViewController;
    app.centerController()->pushViewController(shake, false);
    shake->payShakeView()->moneyTextField()->setText(u"12.50"_s);
    shake->payShakeView()->hideKeyboard();
    shownShake() = shake;
    return shake;
}

// Presents the search in a navigation controller of its own over the shake screen and returns that
// controller, so that callers can push further screens. The amount repeats the 12.50 typed in
// showShake(), and the payer number is the first account of prepareAccounts(). An empty list
// serves the not-found shot.
UINavigationController* showSearch(AppDelegate& app, const QList<ZQAccordConditionAccountData>& list)
{
    PayShakeViewController* shake = showShake(app);
    auto* nav = new UINavigationController(
        new PaySearchViewController(shake, list, u"12.50"_s, u"6222020000000001"_s));
    shake->presentViewController(nav, false);
    return nav;
}

void showDetail(AppDelegate& app, bool accepted)
{
    UINavigationController* nav = showSearch(app, payees());
    // The cast succeeds because showSearch() made a PaySearchViewController the root and nothing
    // has been pushed since.
    auto* search = qobject_cast<PaySearchViewController*>(nav->topViewController());
    auto* detail = new PayDetailViewController(search, u"12.50"_s, u"6222020000000001"_s, u"钱一"_s,
                                               u"6222020000000009"_s, u"Norvane银行"_s);
    nav->pushViewController(detail, false);
    shownDetail() = detail;
    PayDetailView* view = detail->payDetailView();
    // The shot shows the waiting, not its end.
    view->releaseMainTimer();
    view->releaseTimer();
    // The accepted state is set directly on the view, with no answer from a payee. Without it the
    // view stays as it opened, which is the waiting shot.
    if (accepted) {
        view->isShowTipsLabel(true);
        view->refreshPayeeLabel(u"钱一"_s, u"6222020000000009"_s);
        view->passwordField()->setText(u"1234"_s);
    }
}

// The registrations are made during static initialization, but their functions run later, when the
// application and its delegate exist. Each gives a name, a function that sets up the screen and a
// readiness check, which is left empty where none is given.
const ScreenshotRegistration g_shake({u"pay_shake"_s, [](AppDelegate& app) { showShake(app); }, {}});

const ScreenshotRegistration g_searching({u"pay_shake_searching"_s,
                                          [](AppDelegate& app) {
                                              showShake(app)->payShakeView()->refreshViewWithStatus(
                                                  PayShakeView::Searching);
                                          },
                                          {}});

// The check asks in order whether the screen is still alive, whether it has a picker and whether
// that picker is shown. The order matters, since each later call goes through the pointer tested
// before it.
const ScreenshotRegistration g_picker({u"pay_account_picker"_s,
                                       [](AppDelegate& app) { showShake(app)->payerAccountButtonEvents(); },
                                       [](AppDelegate&) {
                                           return shownShake() && shownShake()->accountPicker()
                                                  && shownShake()->accountPicker()->isShown();
                                       }});

const ScreenshotRegistration g_list({u"pay_search_list"_s, [](AppDelegate& app) { showSearch(app, payees()); }, {}});

const ScreenshotRegistration g_notFound({u"pay_search_not_found"_s,
                                         [](AppDelegate& app) { showSearch(app, {}); }, {}});

const ScreenshotRegistration g_waiting({u"pay_detail_waiting"_s, [](AppDelegate& app) { showDetail(app, false); },
                                        {}});

const ScreenshotRegistration g_accepted({u"pay_detail_accepted"_s, [](AppDelegate& app) { showDetail(app, true); },
                                         {}});

// Builds on the accepted state, so the field already holds text when it takes the focus.
const ScreenshotRegistration g_password({u"pay_detail_password"_s,
                                         [](AppDelegate& app) {
                                             showDetail(app, true);
                                             if (shownDetail())
                                                 shownDetail()->payDetailView()->passwordField()->becomeFirstResponder();
                                         },
                                         {}});

const ScreenshotRegistration g_result({u"pay_result"_s,
                                       [](AppDelegate& app) {
                                           UINavigationController* nav = showSearch(app, payees());
                                           // The argument is evaluated before the push, so the top
                                           // controller is still the search screen that the result
                                           // screen is given. The detail screen is not on the
                                           // stack in this shot.
                                           nav->pushViewController(
                                               new PayResultViewController(
                                                   qobject_cast<PaySearchViewController*>(nav->topViewController())),
                                               false);
                                       },
                                       {}});

} // namespace
