#pragma once

#include "platform/ui/uiviewcontroller.h"

class ShareView;

// The share page, presented from the settings menu; back closes it.
class ShareViewController : public UIViewController
{
    Q_OBJECT
public:
    explicit ShareViewController(QObject* parent = nullptr);

    ShareView* shareView() const { return m_pShareView; }
    void backButtonEvents();

protected:
    void viewDidLoad() override;

private:
    ShareView* m_pShareView = nullptr;
};
