#pragma once

#include "platform/ui/sidedrawercontroller.h"
#include "platform/ui/uiviewcontroller.h"

#include <QStringList>

// A screen that writes "name:event" into a shared log for every view load,
// appearance hook and side-drawer event, so tests can check their order.
// It can allow the drawer to open and refuse either drawer event.
class RecordingController : public UIViewController, public SideDrawerDelegate
{
    Q_OBJECT
public:
    RecordingController(const QString& name, QStringList* log, QObject* parent = nullptr);

    QString name() const { return m_name; }
    bool allowsSideDrawerOpening() const override { return allowDrawer; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool sideDrawerWillOpenLeftPanel() override;
    void sideDrawerDidOpenLeftPanel() override;
    bool sideDrawerWillCloseLeftPanel() override;
    void sideDrawerDidCloseLeftPanel() override;
    void sideDrawerCenterShown() override;

    bool allowDrawer = false;
    bool acceptWillOpen = true;
    bool acceptWillClose = true;

protected:
    void viewDidLoad() override;

private:
    void record(const QString& event);
    QString m_name;
    QStringList* m_log;
};
