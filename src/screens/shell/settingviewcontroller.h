#pragma once

#include "widgets/base/zqcallbackcontroller.h"

using SettingViewControllerBase = ZQCallBackController;

// The settings menu: the side drawer's left panel. Its rows come with the
// menu's own feature; until then it shows its background only.
class SettingViewController : public SettingViewControllerBase
{
    Q_OBJECT
public:
    explicit SettingViewController(QObject* parent = nullptr);

protected:
    void viewDidLoad() override;
};
