/*
 * Every hook goes through record(), which appends to a list the controller only points to, so
 * several controllers can share one log in call order, and the list must outlive them.
 */
#include "recordingcontroller.h"

using namespace Qt::StringLiterals;

RecordingController::RecordingController(const QString& name, QStringList* log, QObject* parent)
    : UIViewController(parent), m_name(name), m_log(log)
{
    setObjectName(name);
    setTitle(name);
}

void RecordingController::record(const QString& event) { m_log->append(m_name + u':' + event); }

void RecordingController::viewDidLoad()
{
    view()->setObjectName(m_name + u"View"_s);
    record(u"load"_s);
}

void RecordingController::viewWillAppear(bool) { record(u"willAppear"_s); }
void RecordingController::viewDidAppear(bool) { record(u"didAppear"_s); }
void RecordingController::viewWillDisappear(bool) { record(u"willDisappear"_s); }
void RecordingController::viewDidDisappear(bool) { record(u"didDisappear"_s); }

bool RecordingController::sideDrawerWillOpenLeftPanel()
{
    // Logged before the answer is given, so a refused opening leaves its entry too: with
    // acceptWillOpen false, "drawerWillOpen" is still written. Closing works the same way.
    record(u"drawerWillOpen"_s);
    return acceptWillOpen;
}

void RecordingController::sideDrawerDidOpenLeftPanel() { record(u"drawerDidOpen"_s); }

bool RecordingController::sideDrawerWillCloseLeftPanel()
{
    record(u"drawerWillClose"_s);
    return acceptWillClose;
}

void RecordingController::sideDrawerDidCloseLeftPanel() { record(u"drawerDidClose"_s); }
void RecordingController::sideDrawerCenterShown() { record(u"drawerCenterShown"_s); }
