// The receiving screens in the screenshot run, each with the data a payee
// would see there, so that a run without a server still shows them filled.

#include "core/common/localization.h"
#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/receive/manage/accountmanagerviewcontroller.h"
#include "screens/receive/receivecommon.h"
#include "screens/receive/search/payeesearchcontroller.h"
#include "screens/receive/setup/payeesettingdetailviewcontroller.h"
#include "screens/receive/setup/payeesettinginputaccountviewcontroller.h"
#include "screens/receive/setup/payeesettingselectaccountviewcontroller.h"
#include "screens/receive/setup/payeesettingviewcontroller.h"
#include "screens/receive/shake/payeeshakepopview.h"
#include "screens/receive/shake/payeeshakeviewcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Puts the body inside a successful reply, with errCode 000 and the content under
// Data/responseBody. The body has to be well-formed XML, and several sibling elements are fine
// because the envelope supplies the single root. Only the tree is returned, so other results of
// the parse are not looked at.
Node answer(const QByteArray& body)
{
    return XmlTreeBuilder::parse("<Data><errCode>000</errCode><errMsg/><responseBody>" + body
                                 + "</responseBody></Data>")
        .tree;
}

// The payee and his bank as the screens find them after a first visit.
void prepare(bool loggedIn, int accountType, bool withAccount)
{
    // The store and the payee manager are shared by the whole run, so whatever an earlier shot
    // left is still there. That is why each value handled here is either set or cleared on every
    // call, and why callers run this before they make their screen.
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    store.setIsLoginSuccess(loggedIn);
    // The bank list and the account list are stored as whole answer trees, envelope included. Both
    // go in whatever the arguments say, even for a payee who is not logged in.
    store.dataDic().insert(kGlobalDataManager_QryBankList,
                           QVariant::fromValue(answer("<bankList>"
                                                      "<Element><bankCode>NV</bankCode><bankName>Norvane银行</bankName></Element>"
                                                      "<Element><bankCode>EB</bankCode><bankName>东岸银行</bankName></Element>"
                                                      "<Element><bankCode>HX</bankCode><bankName>海西商业银行</bankName></Element>"
                                                      "</bankList>")));
    store.dataDic().insert(kGlobalDataManager_Payee_QryPayerAccountList,
                           QVariant::fromValue(answer("<accList>"
                                                      "<Element><accountNum>6222020200112233</accountNum><alias>工资卡</alias><accountName>李四</accountName></Element>"
                                                      "<Element><accountNum>6222020200445566</accountNum><alias>---</alias><accountName>李四</accountName></Element>"
                                                      "</accList>")));
    // The name 李四 is the same as on the two accounts above and in the shots that pass a name to a
    // screen. The else branch matters after a logged-in shot, whose user would otherwise stay in
    // the store.
    if (loggedIn)
        store.dataDic().insert(kGlobalDataManager_UserInfo,
                               QVariant::fromValue(answer("<username>李四</username><userType>1</userType>")));
    else
        store.dataDic().remove(kGlobalDataManager_UserInfo);
    PayeeDataManager& payee = PayeeDataManager::sharedPayeeDataManager();
    payee.setCurPayeeAccountType(accountType);
    // The number ***2233 ends like the first account above, 6222020200112233, and *四 is the masked
    // form of 李四, so the data agree with each other. Without an account, the data of an earlier
    // shot are cleared.
    if (withAccount)
        payee.parserPayeeData(answer("<accountSeqID>RA000001</accountSeqID>"
                                     "<accountOpenBankName>Norvane银行</accountOpenBankName>"
                                     "<accountNo>***2233</accountNo><accountName>*四</accountName>"
                                     "<recordNum>1</recordNum>"));
    else
        payee.clearPayeeAccountData();
}

// The shots push onto this controller directly, so it must exist by the time one of them is set
// up.
UINavigationController* center(AppDelegate& app)
{
    return app.centerController();
}

// Gives null when there is no center controller. The shots that present a screen use the result at
// once, so they too count on that controller being there with a screen on it.
UIViewController* top(AppDelegate& app)
{
    return center(app) ? center(app)->topViewController() : nullptr;
}

// Shared by the setup functions and the readiness checks, which run separately. QPointer does not
// own the controller and becomes null when it is deleted, so it is tested before use.
QPointer<PayeeSearchController>& shownSearch()
{
    static QPointer<PayeeSearchController> search;
    return search;
}

// The shake screen with the request list over it, as after an announcement.
void showSearch(AppDelegate& app)
{
    // Not logged in, but with a receiving account. The shake screen is pushed before
    // popSearchView() is called on it, and the search controller is fetched after that call. It
    // may be null, which is why the shots test shownSearch() before they add to the screen.
    prepare(false, 0, true);
    auto* shake = new PayeeShakeViewController;
    center(app)->pushViewController(shake, false);
    shake->popSearchView();
    shownSearch() = shake->searchController();
}

// Common readiness check of the search shots. It is false while there is no controller or its view
// is not loaded, and asking isViewLoaded() does not fetch the view itself.
bool searchReady()
{
    return shownSearch() && shownSearch()->isViewLoaded();
}

// A payee at the very start: not logged in and without a receiving account.
const ScreenshotRegistration g_setting({u"receive_setting"_s,
                                        [](AppDelegate& app) {
                                            prepare(false, 0, false);
                                            center(app)->pushViewController(new PayeeSettingViewController, false);
                                        },
                                        {}});

const ScreenshotRegistration g_form({u"receive_form"_s,
                                     [](AppDelegate& app) {
                                         prepare(false, 0, false);
                                         center(app)->pushViewController(new PayeeSettingDetailViewController, false);
                                     },
                                     {}});

// Differs from g_form just in the login, so the form finds a user in the store and the flag set.
const ScreenshotRegistration g_formOwnAccount({u"receive_form_own_account"_s,
                                               [](AppDelegate& app) {
                                                   prepare(true, 0, false);
                                                   center(app)->pushViewController(
                                                       new PayeeSettingDetailViewController, false);
                                               },
                                               {}});

const ScreenshotRegistration g_selectAccount({u"receive_select_account"_s,
                                              [](AppDelegate& app) {
                                                  prepare(true, 0, false);
                                                  // The form is pushed first, so that the selection
                                                  // lies on top of it in the same stack.
                                                  center(app)->pushViewController(
                                                      new PayeeSettingDetailViewController, false);
                                                  auto* select = new PayeeSettingSelectAccountViewController;
                                                  // name and cardIndex are plain members, filled in
                                                  // before the push so that the screen has them when
                                                  // it appears. The name is the one prepare() stores
                                                  // for the user.
                                                  select->name = u"李四"_s;
                                                  select->cardIndex = 1;
                                                  center(app)->pushViewController(select, false);
                                              },
                                              {}});

const ScreenshotRegistration g_inputAccount({u"receive_input_account"_s,
                                             [](AppDelegate& app) {
                                                 prepare(true, 0, false);
                                                 auto* input = new PayeeSettingInputAccountViewController;
                                                 input->name = u"李四"_s;
                                                 // Presented in a navigation controller of its own
                                                 // over the current screen, not pushed. The name is
                                                 // set beforehand, as in the selection shot.
                                                 top(app)->presentViewController(new UINavigationController(input),
                                                                                 false);
                                             },
                                             {}});

// Uses account type 1 together with an existing account, unlike the setup shots, which use type 0
// and have no account yet.
const ScreenshotRegistration g_manage({u"receive_manage"_s,
                                       [](AppDelegate& app) {
                                           prepare(false, 1, true);
                                           top(app)->presentViewController(
                                               new UINavigationController(new AccountManagerViewController), false);
                                       },
                                       {}});

const ScreenshotRegistration g_modify({u"receive_modify"_s,
                                       [](AppDelegate& app) {
                                           prepare(false, 1, true);
                                           // The account manager is the root and the form is
                                           // pushed over it, so this shows the form as opened from
                                           // the manager. The stored account is present, in
                                           // contrast to g_form, where the same form starts
                                           // without one.
                                           auto* nav = new UINavigationController(new AccountManagerViewController);
                                           top(app)->presentViewController(nav, false);
                                           nav->pushViewController(new PayeeSettingDetailViewController, false);
                                       },
                                       {}});

const ScreenshotRegistration g_shake({u"receive_shake"_s,
                                      [](AppDelegate& app) {
                                          prepare(false, 0, true);
                                          center(app)->pushViewController(new PayeeShakeViewController, false);
                                      },
                                      {}});

// The note after a shake without a position: the longest of the short notes.
const ScreenshotRegistration g_shakeNoPosition({u"receive_shake_no_position"_s,
                                                [](AppDelegate& app) {
                                                    prepare(false, 0, true);
                                                    auto* shake = new PayeeShakeViewController;
                                                    center(app)->pushViewController(shake, false);
                                                    // The message goes onto the view of the shake
                                                    // screen, after the push. The text is looked up by
                                                    // its key, so the shot shows the localized wording.
                                                    ReceiveCommon::showMessage(shake->view(),
                                                                               ZQLocalizedString(u"地理位置失败提示"_s));
                                                },
                                                {}});

const ScreenshotRegistration g_searchNoPosition({u"receive_search_no_position"_s,
                                                 [](AppDelegate& app) {
                                                     showSearch(app);
                                                     // The same message as in the shot before, but laid
                                                     // over the search screen, hence the test that the
                                                     // search controller exists.
                                                     if (shownSearch())
                                                         ReceiveCommon::showMessage(shownSearch()->view(),
                                                                                    ZQLocalizedString(u"地理位置失败提示"_s));
                                                 },
                                                 [](AppDelegate&) { return searchReady(); }});

// showSearch() serves as the setup function unchanged. No data or status is added, so the screen
// keeps the state it opens with.
const ScreenshotRegistration g_searching({u"receive_search_searching"_s, &showSearch,
                                          [](AppDelegate&) { return searchReady(); }});

const ScreenshotRegistration g_list({u"receive_search_list"_s,
                                     [](AppDelegate& app) {
                                         showSearch(app);
                                         // The result of view() is dropped; the call is made so
                                         // that the view exists before the records are handed over
                                         // in the next step.
                                         if (shownSearch())
                                             shownSearch()->view();
                                         // The four records cover different cases: amounts with
                                         // one decimal, none and two (1250.5, 88 and 300, 20.00),
                                         // four different paymentState values, and names masked at
                                         // the start, in the middle and at the end.
                                         if (shownSearch())
                                             shownSearch()->flashPayeeListData(answer(
                                                 "<payeeStateList>"
                                                 "<Element><payerName>*三</payerName><orderId>O1</orderId><tranAmt>1250.5</tranAmt><paymentState>1</paymentState></Element>"
                                                 "<Element><payerName>王*明</payerName><orderId>O2</orderId><tranAmt>88</tranAmt><paymentState>5</paymentState></Element>"
                                                 "<Element><payerName>赵*</payerName><orderId>O3</orderId><tranAmt>20.00</tranAmt><paymentState>6</paymentState></Element>"
                                                 "<Element><payerName>孙*丽</payerName><orderId>O4</orderId><tranAmt>300</tranAmt><paymentState>2</paymentState></Element>"
                                                 "</payeeStateList>"));
                                     },
                                     [](AppDelegate&) { return searchReady(); }});

const ScreenshotRegistration g_notFound({u"receive_search_not_found"_s,
                                         [](AppDelegate& app) {
                                             showSearch(app);
                                             if (shownSearch()) {
                                                 // The order counts: the view is fetched first so
                                                 // that there is something to refresh, and the timer
                                                 // is stopped before the status is set, so that no
                                                 // later tick of it follows the change.
                                                 shownSearch()->view();
                                                 shownSearch()->stopTimer();
                                                 shownSearch()->refreshViewWithStatus(
                                                     PayeeSearchController::NotFoundStatus);
                                             }
                                         },
                                         [](AppDelegate&) { return searchReady(); }});

const ScreenshotRegistration g_sent({u"receive_search_sent"_s,
                                     [](AppDelegate& app) {
                                         showSearch(app);
                                         // This starts an animation, so the shot cannot be taken
                                         // straight away; the check below waits for it.
                                         if (shownSearch())
                                             shownSearch()->showShakeViewAnimation();
                                     },
                                     [](AppDelegate&) {
                                         // findChild() searches the whole tree under the search
                                         // view by type. It gives null until the pop view is
                                         // there, and a missing search controller leads to null as
                                         // well, so both cases count as not ready.
                                         auto* pop = shownSearch() ? shownSearch()->view()->findChild<PayeeShakePopView*>()
                                                                   : nullptr;
                                         // Nearly opaque is enough: at 0.5 the view is still
                                         // fading in and the answer is false, at 0.96 it is true.
                                         // A limit below 1 avoids depending on an exact
                                         // floating-point end value.
                                         return pop && pop->opacity() > 0.95;
                                     }});

} // namespace
