#pragma once

#include "screens/settings/settingviewdelegate.h"
#include "widgets/base/zqcallbackcontroller.h"

class SettingView;

// The settings menu, the side drawer's left panel: each row opens its
// screen modally inside a navigation stack of its own, except rating,
// which opens an address outside the application.
class SettingViewController : public ZQCallBackController, public SettingViewDelegate
{
    Q_OBJECT
public:
    enum Row { ReceiveAccountRow = 0, ShareRow, RatingRow, FaqRow, FeedbackRow, AboutRow };
    static constexpr int kReceiveAccountConnection = 11;

    explicit SettingViewController(QObject* parent = nullptr);
    ~SettingViewController() override;

    SettingView* settingView() const { return m_pSettingView; }

    void gotoViewWithIndex(int row) override;
    // Closes the modal screen with everything above it.
    void hidePopView();
    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    // The rating address: the launch configuration's when there is one (an
    // empty address opens nothing), else the deployment's store page.
    static QString ratingUrl();

protected:
    void viewDidLoad() override;

private:
    void presentInNavigation(UIViewController* controller);
    SettingView* m_pSettingView = nullptr;
};
