// The settings menu's screens in the screenshot run, each filled the way a
// customer would see it, without a server.

#include "core/format/formathelpers.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"
#include "platform/images/imagecachequeue.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/settings/about/aboutviewcontroller.h"
#include "screens/settings/citypicker/cityselectionviewcontroller.h"
#include "screens/settings/citypicker/provselectionviewcontroller.h"
#include "screens/settings/faq/zqfaqanswerviewcontrol.h"
#include "screens/settings/faq/zqfaqviewcontrol.h"
#include "screens/settings/feedback/feedbackview.h"
#include "screens/settings/feedback/feedbackviewcontroller.h"
#include "screens/settings/settingviewcontroller.h"
#include "screens/settings/share/shareviewcontroller.h"
#include "screens/shell/appdelegate.h"
#include "screens/shell/screenshotcatalog.h"
#include "widgets/uitextfield.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Used both in the stored configuration and as the source of the picture's cache key. The two must
// stay the same, or the picture would be filed under a key that the configured address does not
// lead to.
const QString kQRCodeUrl = u"http://127.0.0.1:1/config/qrcode.png"_s;

// A picture that looks like the bank's QR code, already in the cache.
void seedQRCode()
{
    // A hash of a fixed text gives 32 bytes that look random but are the same on every run, so the
    // screenshot does not change between runs.
    const QByteArray seed = QCryptographicHash::hash("tumopay share", QCryptographicHash::Sha256);
    constexpr int kCells = 21, kCell = 8;
    // 21 cells of 8 pixels plus 16 make an image 184 pixels square, with a white margin of 8
    // pixels, one cell, on each side.
    QImage img(kCells * kCell + 16, kCells * kCell + 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            // Cells are numbered row by row from 0 to 440, but the hash has only 256 bits, so the
            // byte index wraps round. The cell at x 18, y 12 is number 270: 270 / 8 is 33, which
            // wraps to byte 1, and 270 % 8 picks bit 6.
            const int bit = y * kCells + x;
            // The 7 by 7 blocks at top left, top right and bottom left become the finder marks of
            // a QR code; the bottom right keeps its hash pattern.
            const bool corner = (x < 7 && y < 7) || (x >= kCells - 7 && y < 7) || (x < 7 && y >= kCells - 7);
            bool on = (seed.at((bit / 8) % seed.size()) >> (bit % 8)) & 1;
            if (corner) {
                // Brings both coordinates into the range 0 to 6 within the block: x 14 becomes 0
                // and x 20 becomes 6.
                const int cx = x >= kCells - 7 ? x - (kCells - 7) : x;
                const int cy = y >= kCells - 7 ? y - (kCells - 7) : y;
                // Black on the outer ring and on the 3 by 3 centre, white between them: (0, 3) and
                // (3, 3) are filled, (1, 3) is not.
                on = cx == 0 || cy == 0 || cx == 6 || cy == 6 || (cx >= 2 && cx <= 4 && cy >= 2 && cy <= 4);
            }
            if (on)
                p.fillRect(8 + x * kCell, 8 + y * kCell, kCell, kCell, Qt::black);
        }
    // The painter is ended before the image is handed to the cache, so nothing is still painting
    // on it when it is passed on.
    p.end();
    ImageCacheQueue::sharedCache().cacheImage(img, ImageCacheQueue::cacheKeyForUrl(kQRCodeUrl));
}

void storeConfig()
{
    // The address is put in unescaped, so it must not contain characters such as & or < that have
    // a meaning in XML.
    const QByteArray xml = "<Application><IOS_appUpdataUrl>http://127.0.0.1:1/config/download</IOS_appUpdataUrl>"
                           "<IOS_QRCodeImageUrl>" + kQRCodeUrl.toUtf8() + "</IOS_QRCodeImageUrl>"
                           "<IOS_appSuggestUrl>http://127.0.0.1:1/config/suggest</IOS_appSuggestUrl></Application>";
    // What goes into the store is the parsed tree, under the same key and in the same form as the
    // storeAppConfig automation command uses.
    GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_AppConfig,
                                                            QVariant::fromValue(XmlTreeBuilder::parse(xml).tree));
}

// Presents from the settings menu, in a new navigation controller. Without a menu nothing is
// presented and the screen comes back as it was, so a navigation controller cannot be taken for
// granted afterwards.
UIViewController* present(AppDelegate& app, UIViewController* screen)
{
    if (SettingViewController* menu = app.leftController())
        menu->presentViewController(new UINavigationController(screen), false);
    return screen;
}

// Five questions; the fourth, index 3, is the only one whose photo flag is YES, and it is the one
// the answer shot opens.
const QByteArray kFaq =
    "<faqList>"
    "<Element><question>什么是摇一摇转账？</question><answer>付款人和收款人站在一起，同时摇动手机，银行根据双方的位置和时间自动配对，付款人选择收款人并输入取款密码后即可完成转账。</answer><photo>NO</photo><memo/></Element>"
    "<Element><question>收款需要登录吗？</question><answer>收款无需登录，只需设置一个收款账户，本行和他行账户均可。</answer><photo>NO</photo><memo/></Element>"
    "<Element><question>为什么找不到收款人？</question><answer>请确认双方都已开启定位服务，并在十几秒之内同时摇动手机；双方距离需在一公里以内。</answer><photo>NO</photo><memo/></Element>"
    "<Element><question>第一次登录为什么要绑定设备？</question><answer>为了您的账户安全，首次在新设备上登录时，需要输入发送到您预留手机号码的动态密码完成设备绑定。</answer><photo>YES</photo><memo/></Element>"
    "<Element><question>付款请求多久有效？</question><answer>收款人需在两分钟内接受或拒绝付款请求；接受后，付款人需在五分钟内输入取款密码完成付款，否则付款请求自动中断。</answer><photo>NO</photo><memo/></Element>"
    "</faqList>";

// Lets the answer shot get at the list that showFaq made; it empties itself when that screen is
// destroyed.
QPointer<ZQFAQViewControl>& shownFaq()
{
    static QPointer<ZQFAQViewControl> faq;
    return faq;
}

void showFaq(AppDelegate& app)
{
    auto* faq = new ZQFAQViewControl;
    shownFaq() = faq;
    present(app, faq);
    // The reply is delivered after the screen is presented, through its connection callback, so
    // the list fills as it would from the server.
    faq->callBackWithConnectID(ZQFAQViewControl::kFaqConnection, XmlTreeBuilder::parse(kFaq).tree, 0);
}

QPointer<FeedbackViewController>& shownFeedback()
{
    static QPointer<FeedbackViewController> feedback;
    return feedback;
}

void showFeedback(AppDelegate& app, bool filled)
{
    auto* feedback = new FeedbackViewController;
    shownFeedback() = feedback;
    present(app, feedback);
    // Asking for the view makes the controller load it now; the form used below, and by
    // showProvinces as a delegate, comes with it.
    feedback->view();
    if (!filled || !feedback->feedbackView())
        return;
    FeedbackView* form = feedback->feedbackView();
    form->m_pNameTextField->setText(u"李四"_s);
    form->m_pPhoneNumberTextField->setText(u"13800138002"_s);
    form->m_pEMailTextField->setText(u"lisi@example.com"_s);
    // The place is set through the call that takes a chosen province, not by writing into a field.
    form->selectedProv(u"江苏苏州"_s);
    form->m_pContentTextView->setPlainText(u"希望收款记录可以按月份查看。"_s);
    // The text was set from code and not typed, so the placeholder is hidden explicitly to keep it
    // from lying over the text.
    form->placeholderLabel()->hide();
}

// Returns the navigation controller with the province list on top, or null when there is no
// feedback screen, so that callers can go one step further from it.
UINavigationController* showProvinces(AppDelegate& app)
{
    showFeedback(app, false);
    if (!shownFeedback())
        return nullptr;
    UINavigationController* nav = shownFeedback()->navigationController();
    auto* provinces = new ProvSelectionViewController;
    // The feedback form is the delegate, as in normal use; showFeedback has already made it load.
    provinces->setDelegate(shownFeedback()->feedbackView());
    nav->pushViewController(provinces, false);
    return nav;
}

const ScreenshotRegistration g_share({u"settings_share"_s,
                                      [](AppDelegate& app) {
                                          // Configuration and picture are both in place before the
                                          // screen is created, so it can find them without a
                                          // server.
                                          storeConfig();
                                          seedQRCode();
                                          present(app, new ShareViewController);
                                      },
                                      {}});

const ScreenshotRegistration g_about({u"settings_about"_s,
                                      [](AppDelegate& app) { present(app, new AboutViewController); }, {}});

const ScreenshotRegistration g_faq({u"settings_faq"_s, &showFaq, {}});

const ScreenshotRegistration g_faqAnswer({u"settings_faq_answer"_s,
                                          [](AppDelegate& app) {
                                              showFaq(app);
                                              // The list may have been presented nowhere, in which
                                              // case it has no navigation controller to push the
                                              // answer on.
                                              if (shownFaq() && shownFaq()->navigationController())
                                                  shownFaq()->navigationController()->pushViewController(
                                                      new ZQFAQAnswerViewControl(shownFaq()->model(), 3), false);
                                          },
                                          {}});

const ScreenshotRegistration g_feedback({u"settings_feedback"_s,
                                         [](AppDelegate& app) { showFeedback(app, false); }, {}});

const ScreenshotRegistration g_feedbackFilled({u"settings_feedback_filled"_s,
                                               [](AppDelegate& app) { showFeedback(app, true); }, {}});

const ScreenshotRegistration g_provinces({u"settings_province"_s, [](AppDelegate& app) { showProvinces(app); }, {}});

const ScreenshotRegistration g_provincesOther({u"settings_province_other"_s,
                                               [](AppDelegate& app) {
                                                   UINavigationController* nav = showProvinces(app);
                                                   // The cast gives null if the top screen is not the
                                                   // province list, which covers a failed set-up
                                                   // together with the null case.
                                                   if (auto* p = nav ? qobject_cast<ProvSelectionViewController*>(
                                                                           nav->topViewController())
                                                                     : nullptr) {
                                                       // The view is loaded first because the button used
                                                       // next is part of it; the button is then passed as
                                                       // its own sender, as a tap does.
                                                       p->view();
                                                       p->otherButtonEvents(p->otherButton());
                                                   }
                                               },
                                               {}});

const ScreenshotRegistration g_cities({u"settings_city"_s,
                                       [](AppDelegate& app) {
                                           UINavigationController* nav = showProvinces(app);
                                           if (auto* p = nav ? qobject_cast<ProvSelectionViewController*>(
                                                                   nav->topViewController())
                                                             : nullptr) {
                                               p->view();
                                               const QString province = u"江苏"_s;
                                               // The first character of the chosen province, so the
                                               // list underneath looks as if the customer had
                                               // searched for it.
                                               p->searchField()->setText(u"江"_s);
                                               // The province's cities are fetched, sorted for that
                                               // province and handed over together with its name
                                               // and the province screen.
                                               nav->pushViewController(
                                                   new CitySelectionViewController(
                                                       sortCountyCityWithProvince(
                                                           province, ProvSelectionViewController::getAllCities(province)),
                                                       province, p),
                                                   false);
                                           }
                                       },
                                       {}});

} // namespace
