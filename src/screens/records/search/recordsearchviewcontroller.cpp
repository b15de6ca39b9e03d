/*
 * Sets up the date search screen and turns a press on its search button into a query for the
 * records screen. RecordSearchView holds the picked choice and works out the range, while the
 * controller asks it for two checks in turn. The first check that fails raises an alert and leaves
 * the screen open, so the user can correct the dates. A range that passes both goes to the records
 * screen as two texts in a map, and the search screen closes.
 */
#include "screens/records/search/recordsearchviewcontroller.h"

#include "core/tracking/dctrack.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "screens/records/list/recordviewcontroller.h"
#include "screens/records/search/recordsearchview.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

RecordSearchViewController::RecordSearchViewController(RecordViewController* recordViewController, QObject* parent)
    : UIViewController(parent), m_pRecordViewController(recordViewController)
{
    setObjectName(u"RecordSearchViewController"_s);
}

QString RecordSearchViewController::orderMessage()
{
    return u"开始时间不能大于结束时间"_s;
}

QString RecordSearchViewController::rangeMessage()
{
    return u"搜索范围不能大于三个月"_s;
}

void RecordSearchViewController::viewDidLoad()
{
    setTitle(u"记录查询"_s);
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] { dismissViewControllerAnimated(true); }));
    // The date picker slides up over the whole application frame, bar included.
    QWidget* pickerHost = navigationController() ? navigationController()->view() : view();
    // The controller passes itself as the view's delegate, which is how a press on the button
    // reaches searchButtonEvents().
    m_pRecordSearchView = new RecordSearchView(ScreenCommon::contentFrame(), this, pickerHost, view());
    m_pRecordSearchView->setObjectName(u"m_pRecordSearchView"_s);
    m_pRecordSearchView->show();
    shakeDcTrack(u"搜索页"_s, ScreenCommon::trackValues(u"查询"_s));
}

void RecordSearchViewController::searchButtonEvents()
{
    // Order is checked before length, so the length check only runs on a range whose end is not
    // before its start.
    if (!m_pRecordSearchView->compareDate()) {
        (new ZQAlertView(u"确定"_s, QString(), orderMessage()))->show();
        return;
    }
    if (!m_pRecordSearchView->isValidateTimeRange()) {
        (new ZQAlertView(u"确定"_s, QString(), rangeMessage()))->show();
        return;
    }
    const QVariantMap range{{RecordViewController::kSearchStartDateKey, m_pRecordSearchView->getStartDateString()},
                            {RecordViewController::kSearchEndDateKey, m_pRecordSearchView->getEndDateString()}};
    // This QPointer turns null once the records screen is destroyed; the range is then dropped,
    // but the search screen still closes.
    if (m_pRecordViewController)
        m_pRecordViewController->searchRequest(range);
    dismissViewControllerAnimated(true);
}
