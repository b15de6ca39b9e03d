/*
 * Fills the settings panel with one background picture, fitted to the view's size at load time.
 * The picture is a child of the view, which therefore owns it.
 */
#include "screens/shell/settingviewcontroller.h"

#include "platform/ui/uiimageview.h"

SettingViewController::SettingViewController(QObject* parent) : SettingViewControllerBase(parent)
{
    setObjectName(QStringLiteral("SettingViewController"));
}

void SettingViewController::viewDidLoad()
{
    auto* background = new UIImageView(UIImage::imageNamed(QStringLiteral("setting_img_settingBG.png")), view());
    background->setObjectName(QStringLiteral("settingBackground"));
    background->setGeometry(view()->rect());
    background->show();
}
