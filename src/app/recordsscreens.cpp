// The records screens: the home screen's records button leads to them, and
// the screenshot run shows each of their states filled with the records a
// customer would see, so that a run without a server still shows them.

#include "core/records/payeedatamanager.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/ui/uinavigationcontroller.h"
#include "platform/ui/uipullrefreshheaderview.h"
#include "platform/ui/uitableview.h"
#include "screens/records/list/recordview.h"
#include "screens/records/list/recordviewcontroller.h"
#include "screens/records/search/recordsearchview.h"
#include "screens/records/search/recordsearchviewcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/homedestinations.h"
#include "screens/shell/homeviewcontroller.h"
#include "screens/shell/screenshotcatalog.h"
#include "platform/ui/phonewindow.h"
#include "widgets/zqalertview.h"
#include "widgets/zqdatepicker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The initialiser runs with the program's other static initialisers, which puts the factory in
// place without a call from elsewhere; the bool only gives the lambda somewhere to run. The
// factory hands the login flag straight to the controller, the same flag by which showRecords
// chooses between payments and receipts.
const bool g_records = [] {
    HomeDestinations::setRecordsFactory([](bool isLoginFlag) { return new RecordViewController(isLoginFlag); });
    return true;
}();

// Wraps a fragment in the envelope of a successful server reply and returns the parsed tree alone.
// The body goes in unescaped, so it must already be well-formed XML.
Node answer(const QByteArray& body)
{
    return XmlTreeBuilder::parse("<Data><errCode>000</errCode><errMsg/><responseBody>" + body
                                 + "</responseBody></Data>")
        .tree;
}

// A first page of ten of 25 payment records, every kind of state among them.
Node paymentPage(int records, int count)
{
    // Names repeat every five rows and states every ten. Ten rows therefore show seven different
    // states, with "0" four times (rows 0, 4, 7 and 9), while a page of five stops at 0, 1, 2, FB,
    // 0.
    static const char* const names[] = {"刘洋", "陈静", "钱一", "李四", "王芳"};
    static const char* const states[] = {"0", "1", "2", "FB", "0", "6", "3", "0", "7", "0"};
    QByteArray list = "<tranHistoryList>";
    for (int i = 0; i < records; ++i) {
        // Row 0 is dated 2013-05-28 10:20:00 with the amount 120.5, row 9 is dated 2013-05-19
        // 10:29:00 with 1200.5. The day counts down from 28, so more than 28 records would run
        // into day 00.
        list += "<Element><tranDate>2013-05-" + QByteArray::number(28 - i).rightJustified(2, '0')
                + " 10:2" + QByteArray::number(i % 10) + ":00</tranDate><tranAmt>"
                + QByteArray::number(120 * (i + 1)) + ".5</tranAmt><userName>" + names[i % 5]
                + "</userName><tranState>" + states[i % 10] + "</tranState></Element>";
    }
    list += "</tranHistoryList>";
    // The count is the total on the server and is independent of the rows in this page: 10 rows
    // with a count of 25 leave more to load, 5 rows with a count of 5 make this the last page.
    return answer(list + "<pageIndex>1</pageIndex><pageSize>10</pageSize><count>" + QByteArray::number(count)
                  + "</count>");
}

// The screen set up last, returned by reference so that showRecords can replace it. The QPointer
// empties itself when the controller is destroyed, so a check made after the screen has gone sees
// null instead of a stale address.
QPointer<RecordViewController>& shownRecords()
{
    static QPointer<RecordViewController> records;
    return records;
}

QPointer<RecordSearchViewController>& shownSearch()
{
    static QPointer<RecordSearchViewController> search;
    return search;
}

// Brings the store, the home screen's logout button and the controller's own flag to the same
// login state, then pushes the screen without animation. The store keeps that state afterwards, so
// each set-up passes the one it needs rather than relying on the previous shot.
RecordViewController* showRecords(AppDelegate& app, bool loggedIn)
{
    GlobalDataManager::sharedDataManager().setIsLoginSuccess(loggedIn);
    if (HomeViewController* home = HomeViewController::share())
        home->isShowLogoutButton(loggedIn);
    auto* records = new RecordViewController(loggedIn);
    app.centerController()->pushViewController(records, false);
    shownRecords() = records;
    return records;
}

// The payment records as the bank's first page leaves them.
RecordViewController* showPayments(AppDelegate& app, int records, int count)
{
    // Payments are shown to a logged-in customer, hence the fixed true. The reply is handed
    // straight to the controller's connection callback, under the connection id it uses for its
    // own request, so the rows take the path of a real answer.
    RecordViewController* screen = showRecords(app, true);
    screen->callBackWithConnectID(RecordViewController::kConnectID, paymentPage(records, count), 0);
    return screen;
}

// Receipts reach the screen through the global store and not through a callback as payments do, so
// this has to run before showRecords creates the screen.
void storeReceipts(bool any)
{
    GlobalDataManager& store = GlobalDataManager::sharedDataManager();
    if (!any) {
        // The store outlives a single shot, so the key is removed to keep rows stored by an
        // earlier receipt shot out of the empty one.
        store.dataDic().remove(kGlobalDataManager_QryReceiptRecord);
        return;
    }
    // The sample goes through the real payee parser, and the store then holds a
    // QList<PayeeListData>. A QVariant gives its value back only under the type it was stored
    // with, so this type must stay the one that readers ask for.
    const QList<PayeeListData> list = PayeeDataManager::parserPayeeListData(answer(
        "<payeeStateList>"
        "<Element><payerName>*三</payerName><orderId>O1</orderId><tranAmt>12.5</tranAmt><paymentState>5</paymentState></Element>"
        "<Element><payerName>*四</payerName><orderId>O2</orderId><tranAmt>300</tranAmt><paymentState>3</paymentState></Element>"
        "<Element><payerName>*一</payerName><orderId>O3</orderId><tranAmt>88.8</tranAmt><paymentState>1</paymentState></Element>"
        "<Element><payerName>*五</payerName><orderId>O4</orderId><tranAmt>1000</tranAmt><paymentState>6</paymentState></Element>"
        "</payeeStateList>"));
    store.dataDic().insert(kGlobalDataManager_QryReceiptRecord, QVariant::fromValue(list));
}

bool recordsShown()
{
    // The order matters: the pointer is tested first, then whether the view is loaded, and only
    // then is the record view asked for.
    return shownRecords() && shownRecords()->isViewLoaded() && shownRecords()->recordView();
}

// The rows pulled down 80 points and held, as a finger does.
void holdPulled(RecordViewController* screen)
{
    // The record view must exist by now, which showPayments has seen to by the time the callers
    // get here.
    QWidget* viewport = screen->recordView()->tableView()->viewport();
    // Where the finger is on the screen: the viewport moves down under it.
    const QPointF origin = viewport->mapToGlobal(QPointF(0, 0));
    // y is measured from where the viewport's top was before the pull. The local position is
    // worked out anew for each event: once the viewport has slid down 20 points, a finger at 140
    // lies at 120 inside it. Using the starting position throughout would count the viewport's own
    // movement as finger movement. sendEvent delivers at once and takes no ownership, so the event
    // can live on the stack.
    auto send = [viewport, origin](QEvent::Type type, qreal y, Qt::MouseButtons buttons) {
        const QPointF global = origin + QPointF(160, y);
        QMouseEvent event(type, viewport->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // From 60 to 140 in two moves makes the 80 points. No release follows, and so the list stays
    // pulled while the shot is taken.
    send(QEvent::MouseButtonPress, 60, Qt::LeftButton);
    send(QEvent::MouseMove, 100, Qt::LeftButton);
    send(QEvent::MouseMove, 140, Qt::LeftButton);
}

RecordSearchViewController* showSearch(AppDelegate& app)
{
    // The search screen is given the records controller and is presented from it, so a filled
    // payment list has to be in place first. It gets a navigation controller of its own, separate
    // from the one the list was pushed on.
    RecordViewController* records = showPayments(app, 10, 25);
    auto* search = new RecordSearchViewController(records);
    records->presentViewController(new UINavigationController(search), false);
    shownSearch() = search;
    return search;
}

bool searchShown()
{
    // Same order of tests as in recordsShown: pointer, loaded view, then the search view itself.
    return shownSearch() && shownSearch()->isViewLoaded() && shownSearch()->recordSearchView();
}

void chooseByDate(RecordSearchViewController* search)
{
    // Goes through the table's row selection, as a tap would, instead of setting the search view's
    // state directly.
    search->recordSearchView()->tableView()->selectRowAtIndexPath({0, RecordSearchView::ByDate});
}

// Each registration joins a shot's name, the function that sets the screen up and a check that
// tells whether it is there. Here 10 of 25 records are loaded, so the list still has pages to
// come.
const ScreenshotRegistration g_payments({u"records_payment"_s, [](AppDelegate& app) { showPayments(app, 10, 25); },
                                         [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_loadingMore({u"records_payment_loading_more"_s,
                                            [](AppDelegate& app) {
                                                RecordViewController* screen = showPayments(app, 10, 25);
                                                // Far more than ten rows need, which asks for the
                                                // end of the list, where the load-more view is,
                                                // without working out the content's height.
                                                screen->recordView()->tableView()->setContentOffset(10000);
                                                // The loading state is set by hand; no request for
                                                // page two is made here, so no answer can end it.
                                                screen->recordView()->refreshLoadMoreViewStatus(
                                                    RecordView::LoadMoreLoading);
                                            },
                                            [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_lastPage({u"records_payment_last_page"_s,
                                         [](AppDelegate& app) {
                                             // Five rows of a total of five leave nothing more to
                                             // load, and the large offset again asks for the end
                                             // of the list.
                                             showPayments(app, 5, 5)->recordView()->tableView()->setContentOffset(10000);
                                         },
                                         [](AppDelegate&) { return recordsShown(); }});

// With no records the loop in paymentPage never runs, so the reply is still a successful one, with
// an empty history list and a count of 0.
const ScreenshotRegistration g_noPayments({u"records_payment_empty"_s, [](AppDelegate& app) { showPayments(app, 0, 0); },
                                           [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_pulling({u"records_pull_pulling"_s,
                                        [](AppDelegate& app) { holdPulled(showPayments(app, 10, 25)); },
                                        [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_reloading({u"records_pull_reloading"_s,
                                          [](AppDelegate& app) {
                                              // Starts the refresh on the header directly, with no
                                              // drag, to show the state that follows a completed
                                              // pull.
                                              showPayments(app, 10, 25)->recordView()->refreshHeaderView()->beginRefreshing();
                                          },
                                          [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_receipts({u"records_receipt"_s,
                                         [](AppDelegate& app) {
                                             // Stored first, because the screen created on the
                                             // next line has no other source of receipts here. The
                                             // false login flag selects the receipt side.
                                             storeReceipts(true);
                                             showRecords(app, false);
                                         },
                                         [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_noReceipts({u"records_receipt_empty"_s,
                                           [](AppDelegate& app) {
                                               storeReceipts(false);
                                               showRecords(app, false);
                                           },
                                           [](AppDelegate&) { return recordsShown(); }});

const ScreenshotRegistration g_search({u"records_search"_s, [](AppDelegate& app) { showSearch(app); },
                                       [](AppDelegate&) { return searchShown(); }});

const ScreenshotRegistration g_byDate({u"records_search_by_date"_s,
                                       [](AppDelegate& app) { chooseByDate(showSearch(app)); },
                                       [](AppDelegate&) { return searchShown(); }});

const ScreenshotRegistration g_picker({u"records_search_date_picker"_s,
                                       [](AppDelegate& app) {
                                           RecordSearchViewController* search = showSearch(app);
                                           // The by-date choice comes first, since the start date
                                           // row selected next belongs to it; selecting that row
                                           // is what brings up the picker.
                                           chooseByDate(search);
                                           search->recordSearchView()->tableView()->selectRowAtIndexPath(
                                               {0, RecordSearchView::kStartDateRow});
                                       },
                                       [](AppDelegate&) {
                                           // A loaded search view is not enough for this shot: the
                                           // picker must exist and also report itself as shown, or
                                           // the picture could be taken before it is up.
                                           return searchShown() && shownSearch()->recordSearchView()->datePicker()
                                                  && shownSearch()->recordSearchView()->datePicker()->isShown();
                                       }});

QPointer<ZQAlertView>& shownLogoutAlert()
{
    static QPointer<ZQAlertView> alert;
    return alert;
}

// The confirmation over the home screen of a logged-in customer; it goes
// (and the customer is logged out again) once the shot is taken.
const ScreenshotRegistration g_logout({u"home_logout_confirm"_s,
                                       [](AppDelegate&) {
                                           HomeViewController* home = HomeViewController::share();
                                           // Without a home screen no alert is raised; the pointer
                                           // then has nothing new in it and the check below
                                           // answers for the shot.
                                           if (!home)
                                               return;
                                           // The store and the button are put into the logged-in
                                           // state before the logout event is sent, so the
                                           // confirmation appears as it would for a logged-in
                                           // customer.
                                           GlobalDataManager::sharedDataManager().setIsLoginSuccess(true);
                                           home->isShowLogoutButton(true);
                                           home->logoutButtonEvents();
                                           // logoutButtonEvents hands back no alert, so it is
                                           // looked up by its tag among all alerts on the phone
                                           // screen. Should several carry the tag, the last one
                                           // found is kept.
                                           for (ZQAlertView* a : PhoneWindow::keyWindow()->screen()->findChildren<ZQAlertView*>())
                                               if (a->tag() == HomeViewController::kLogoutAlertTag)
                                                   shownLogoutAlert() = a;
                                       },
                                       [](AppDelegate&) {
                                           ZQAlertView* alert = shownLogoutAlert();
                                           if (!alert)
                                               return false;
                                           // The check also schedules the clean-up, 200 ms after
                                           // the catalogue's settling time, so that the alert is
                                           // still up when the shot is taken. Passing the alert as
                                           // context cancels the timer if the alert is destroyed
                                           // first, which keeps the captured pointer valid
                                           // whenever the lambda runs.
                                           QTimer::singleShot(ScreenshotCatalog::kSettleMs + 200, alert, [alert] {
                                               GlobalDataManager::sharedDataManager().setIsLoginSuccess(false);
                                               if (HomeViewController* home = HomeViewController::share())
                                                   home->isShowLogoutButton(false);
                                               alert->dismissAnimated(false);
                                           });
                                           return true;
                                       }});

} // namespace
