#pragma once

#include "platform/ui/uiviewcontroller.h"

class AboutView;

// The about page, presented from the settings menu; back closes it.
class AboutViewController : public UIViewController
{
    Q_OBJECT
public:
    explicit AboutViewController(QObject* parent = nullptr);

    AboutView* aboutView() const { return m_pAboutView; }
    void backButtonEvents();

protected:
    void viewDidLoad() override;

private:
    AboutView* m_pAboutView = nullptr;
};
