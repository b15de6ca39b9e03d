#pragma once

#include "platform/ui/uiviewcontroller.h"
#include "screens/records/search/recordsearchviewdelegate.h"

#include <QPointer>

class RecordSearchView;
class RecordViewController;

// The date search of the payment records, presented by the records screen
// in a stack of its own: a range is checked (start not after end, at most
// three months) and handed back to the records screen, which reloads from
// page 1. A new search screen is made for every visit.
class RecordSearchViewController : public UIViewController, public RecordSearchViewDelegate
{
    Q_OBJECT
public:
    explicit RecordSearchViewController(RecordViewController* recordViewController, QObject* parent = nullptr);

    void searchButtonEvents() override;

    RecordViewController* recordViewController() const { return m_pRecordViewController; }
    void setRecordViewController(RecordViewController* controller) { m_pRecordViewController = controller; }
    RecordSearchView* recordSearchView() const { return m_pRecordSearchView; }

    static QString orderMessage();
    static QString rangeMessage();

protected:
    void viewDidLoad() override;

private:
    QPointer<RecordViewController> m_pRecordViewController;
    RecordSearchView* m_pRecordSearchView = nullptr;
};
