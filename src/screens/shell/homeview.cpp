/*
 * Builds the home screen's controls once, in the constructor, at fixed positions meant for a
 * 320-point width. Each button passes its tap to the matching action of the controller given to
 * setDelegate; before that, or once that controller is gone, a tap does nothing. Later children
 * lie above earlier ones, so the background is made first and the settings and logout buttons
 * last.
 */
#include "screens/shell/homeview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/shell/homeviewcontroller.h"

namespace {
const QColor kTitleRed(195, 61, 36);
const QColor kLineGrey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
} // namespace

HomeView::HomeView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_pHomeView"));
    setGeometry(frame);
    const int width = frame.width();

    auto* background = new UIImageView(UIImage::imageNamed(QStringLiteral("common_img_bg.png")), this);
    background->setObjectName(QStringLiteral("backgroundImage"));
    // Drawn at the size of the whole phone screen, as the controller's
    // backdrop below this view is, so that the two meet without a seam.
    background->setGeometry(0, 0, width, PhoneScreen::height());

    auto* banner = new UIImageView(UIImage::imageNamed(QStringLiteral("home_icon_norvane1.png")), this);
    banner->setObjectName(QStringLiteral("bannerImage"));
    banner->sizeToFit();
    banner->move(0, 0);
    // The three buttons start where the banner picture ends. Without a picture they start at 295,
    // the height at which the upright separators begin.
    const int buttonsTop = banner->image().isNull() ? kBannerHeight : banner->height();

    // The columns leave two-point gaps for the separators: they span 0 to 105, 107 to 213 and 215
    // to 320, and a grey and a white line fill 105 and 106, then 213 and 214.
    m_pPayButton = makeMainButton(QStringLiteral("payButton"), QStringLiteral("付款"), QStringLiteral("home_btn_pay.png"),
                                  QRect(0, buttonsTop, 105, kMainButtonHeight));
    m_pReceiptButton = makeMainButton(QStringLiteral("receiptButton"), QStringLiteral("收款"),
                                      QStringLiteral("home_btn_receipt.png"), QRect(107, buttonsTop, 106, kMainButtonHeight));
    m_pRecordButton = makeMainButton(QStringLiteral("recordButton"), QStringLiteral("记录查询"),
                                     QStringLiteral("home_btn_record.png"), QRect(215, buttonsTop, 105, kMainButtonHeight));
    // The delegate is held in a QPointer, which turns null if the controller is destroyed before
    // this view, so it is checked at the tap and not here.
    connect(m_pPayButton, &UIButton::tapped, this, [this] {
        if (m_pHomeViewController)
            m_pHomeViewController->payButtonEvents();
    });
    connect(m_pReceiptButton, &UIButton::tapped, this, [this] {
        if (m_pHomeViewController)
            m_pHomeViewController->receiptButtonEvents();
    });
    connect(m_pRecordButton, &UIButton::tapped, this, [this] {
        if (m_pHomeViewController)
            m_pHomeViewController->recordButtonEvents();
    });

    addLine(QStringLiteral("leftLine"), QRect(105, 295, 1, 95), kLineGrey);
    addLine(QStringLiteral("leftLineLight"), QRect(106, 295, 1, 95), Qt::white);
    addLine(QStringLiteral("rightLine"), QRect(213, 295, 1, 95), kLineGrey);
    addLine(QStringLiteral("rightLineLight"), QRect(214, 295, 1, 95), Qt::white);
    addLine(QStringLiteral("bottomLine"), QRect(0, 390, width, 1), kLineGrey);
    addLine(QStringLiteral("bottomLineLight"), QRect(0, 391, width, 1), Qt::white);

    auto* logo = new UIImageView(UIImage::imageNamed(QStringLiteral("home_icon_norvane2.png")), this);
    logo->setObjectName(QStringLiteral("logoImage"));
    logo->sizeToFit();
    // Centres the logo across the view and within its band: a picture of 100 by 40 in a width of
    // 320 lands at x = 110 and y = 392 + 14 = 406.
    logo->move((width - logo->width()) / 2, kLogoBandTop + (kLogoBandHeight - logo->height()) / 2);

    m_pSettingButton = new UIButton(this);
    m_pSettingButton->setObjectName(QStringLiteral("settingsButton"));
    m_pSettingButton->setBackgroundImage(UIImage::imageNamed(QStringLiteral("home_btn_setting_normal.png")));
    m_pSettingButton->setGeometry(0, 20, 36, 32);
    connect(m_pSettingButton, &UIButton::tapped, this, [this] {
        if (m_pHomeViewController)
            m_pHomeViewController->settingButtonEvents();
    });

    m_pLogoutButton = new UIButton(this);
    m_pLogoutButton->setObjectName(QStringLiteral("m_pLogoutButton"));
    m_pLogoutButton->setBackgroundImage(UIImage::imageNamed(QStringLiteral("home_btn_logout_normal.png")));
    m_pLogoutButton->setGeometry(275, 20, 32, 32);
    // Stays hidden until the controller reports a login through showLogoutButton.
    m_pLogoutButton->setVisible(false);
    connect(m_pLogoutButton, &UIButton::tapped, this, [this] {
        if (m_pHomeViewController)
            m_pHomeViewController->logoutButtonEvents();
    });
}

void HomeView::showLogoutButton(bool show)
{
    m_pLogoutButton->setVisible(show);
}

UIButton* HomeView::makeMainButton(const QString& name, const QString& title, const QString& image, const QRect& frame)
{
    auto* button = new UIButton(this);
    button->setObjectName(name);
    button->setTitle(title);
    button->setImage(UIImage::imageNamed(image));
    button->setLayout(UIButton::Layout::ImageAboveTitle, 8);
    button->setTitleFont(UIFont::systemFontOfSize(16));
    button->setTitleColor(kTitleRed);
    button->setGeometry(frame);
    return button;
}

void HomeView::addLine(const QString& name, const QRect& frame, const QColor& color)
{
    auto* line = new QWidget(this);
    line->setObjectName(name);
    // A plain child widget does not fill its own background; without this the palette colour set
    // below would not show.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, color);
    line->setPalette(p);
    line->setGeometry(frame);
}
