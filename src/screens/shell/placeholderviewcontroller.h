#pragma once

#include "platform/ui/uiviewcontroller.h"

#include <QString>

// A screen that stands in for one not built yet: its title, a line of text
// and the back button.
class PlaceholderViewController : public UIViewController
{
    Q_OBJECT
public:
    PlaceholderViewController(const QString& title, const QString& message, QObject* parent = nullptr);

    QString message() const { return m_message; }

protected:
    void viewDidLoad() override;

private:
    QString m_title;
    QString m_message;
};
