/*
 * Lets the user choose the date range of a record search: one of three fixed spans back from the
 * system date, or a start and an end day of their own. m_nCurrentIndex holds the choice and drives
 * the rest. The by-date choice adds two date rows to the table; a tap on one opens a picker, whose
 * answer is stored as day text and shown in the row. The range getters work out the span when
 * called, and compareDate and isValidateTimeRange judge it. The search button just reports to the
 * delegate, so whoever handles it has to call those two checks.
 */
#include "screens/records/search/recordsearchview.h"

#include "core/store/systemdate.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "screens/records/recordcalendar.h"
#include "screens/records/recordstate.h"
#include "widgets/controlfactory.h"
#include "widgets/zqdatepicker.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTopMargin = 10;
constexpr int kHeaderHeight = 37;
constexpr int kRowHeight = 45;
constexpr int kLastRowHeight = 50;
constexpr int kFooterHeight = 60;
// Rows below this number are choices and the date rows follow them; titleArray is indexed by row,
// so it must keep the same order.
constexpr int kChoices = 4;

UIImage markImage(bool selected)
{
    return UIImage::imageNamed(selected ? u"recordSearch_select_btn_selectStatus.png"_s
                                        : u"recordSearch_select_btn_normalStatus.png"_s);
}

// With the dashes gone, a year-month-day text reads as a number that sorts like the date:
// "2024-09-30" becomes 20240930, below 20241001. An empty text gives 0.
qint64 dayNumber(const QString& text)
{
    QString digits = text;
    digits.remove(u'-');
    return digits.toLongLong();
}
} // namespace

// Without a pickerHost the date picker opens inside this view.
RecordSearchView::RecordSearchView(const QRect& frame, RecordSearchViewDelegate* delegate, QWidget* pickerHost,
                                   QWidget* parent)
    : QWidget(parent)
    , m_pRecordSearchViewController(delegate)
    , titleArray{u"最近七天"_s, u"最近一个月"_s, u"最近三个月"_s, u"按日期"_s, u"开始日期:"_s, u"结束日期:"_s}
    , m_pickerHost(pickerHost ? pickerHost : this)
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    ScreenCommon::addBackground(this);

    m_pTableView = new UITableView(this);
    m_pTableView->setObjectName(u"m_pTableView"_s);
    m_pTableView->setGeometry(0, kTopMargin, width(), height() - kTopMargin);
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);

    auto* footer = new QWidget;
    footer->setObjectName(u"footerView"_s);
    footer->resize(PhoneScreen::kWidth, kFooterHeight);
    m_pSearchButton = newButtonWithImage(UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s), UIImage(),
                                         QRect(5, 15, 310, 45), u"搜索"_s, QColor(Qt::white), QColor(Qt::gray),
                                         UIFont::boldSystemFontOfSize(16), this,
                                         [this] {
                                             // The delegate is looked up at each tap; if there is
                                             // none, the tap does nothing.
                                             if (RecordSearchViewDelegate* d = m_pRecordSearchViewController.get())
                                                 d->searchButtonEvents();
                                         },
                                         QPointF(0, -1), footer);
    m_pSearchButton->setObjectName(u"searchButton"_s);
    m_pTableView->setTableFooterView(footer);
    m_pTableView->reloadData();
}

// Left to QWidget's destructor, the table would be deleted as a child only after this class's own
// part had gone.
RecordSearchView::~RecordSearchView()
{
    // The table asks this view for rows until it goes; it goes first.
    delete m_pTableView;
    m_pTableView = nullptr;
}

int RecordSearchView::numberOfRowsInSection(UITableView*, int)
{
    // Six rows while the by-date choice is active, else four; choose reloads the table whenever
    // this number changes.
    return m_nCurrentIndex == ByDate ? kChoices + 2 : kChoices;
}

int RecordSearchView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    // Must agree with the height newDateCell gives its background, or the picture no longer fits
    // the row.
    return path.row == kEndDateRow ? kLastRowHeight : kRowHeight;
}

int RecordSearchView::heightForHeaderInSection(UITableView*, int)
{
    return kHeaderHeight;
}

QWidget* RecordSearchView::viewForHeaderInSection(UITableView*, int)
{
    auto* header = new QWidget;
    header->setObjectName(u"tableHeader"_s);
    header->resize(PhoneScreen::kWidth, kHeaderHeight);
    newImageViewWithImage(UIImage::imageNamed(u"common_cell_tableViewHeader.png"_s),
                          QRect(5, 0, PhoneScreen::kWidth - 10, kHeaderHeight), header)
        ->setObjectName(u"tableHeaderImage"_s);
    QLabel* title =
        ScreenCommon::newRowLabel(u"时间选择"_s, QRect(5, 0, 90, kHeaderHeight), UIFont::boldSystemFontOfSize(14), header);
    title->setObjectName(u"headerTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    return header;
}

UITableViewCell* RecordSearchView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    UITableViewCell* cell = path.row < kChoices ? newChoiceCell(path.row) : newDateCell(path.row);
    cell->setSelectionEnabled(true);
    return cell;
}

UITableViewCell* RecordSearchView::newChoiceCell(int row)
{
    auto* cell = new UITableViewCell;
    cell->setObjectName(u"choiceCell_%1"_s.arg(row));
    auto* background = newImageViewWithImage(ScreenCommon::cellBackgroundNamed(u"common_cell_tableViewCell_LeftAndRight.png"_s),
                                             QRect(5, 0, 310, kRowHeight), cell);
    // Lets a tap on the picture through to the cell beneath, so that the whole row can be
    // selected.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    ScreenCommon::newRowLabel(titleArray.at(row), QRect(20, 0, 200, 44), UIFont::systemFontOfSize(14), cell)
        ->setObjectName(u"choiceTitle"_s);
    UIImageView* mark = newImageViewWithImage(markImage(row == m_nCurrentIndex), QRect(280, 14, 16, 16), cell);
    // refreshButtonImageWithCurrentIndex finds the mark by this name.
    mark->setObjectName(u"choiceMark"_s);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

// Builds the start or end row from the stored day text, so a picked day survives a table reload.
// The label member is pointed at the new label each time, because ZQDatePickerConfirm writes
// through it.
UITableViewCell* RecordSearchView::newDateCell(int row)
{
    const bool start = row == kStartDateRow;
    const int height = start ? kRowHeight : kLastRowHeight;
    auto* cell = new UITableViewCell;
    cell->setObjectName(start ? u"startDateCell"_s : u"endDateCell"_s);
    auto* background = newImageViewWithImage(
        ScreenCommon::cellBackgroundNamed(start ? u"common_cell_tableViewCell_LeftAndRight.png"_s
                                                : u"common_cell_tableViewCell_Bottom.png"_s),
        QRect(5, 0, 310, height), cell);
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    ScreenCommon::newRowLabel(titleArray.at(row), QRect(65, 0, 150, 44), UIFont::systemFontOfSize(14), cell)
        ->setObjectName(u"dateTitle"_s);
    QLabel* date = ScreenCommon::newRowLabel(start ? m_startDateText : m_endDateText, QRect(160, 0, 120, 44),
                                             UIFont::systemFontOfSize(14), cell);
    date->setObjectName(start ? u"m_pStartDateLabel"_s : u"m_pEndDateLabel"_s);
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = date->palette();
    palette.setColor(QPalette::WindowText, RecordState::green());
    date->setPalette(palette);
    (start ? m_pStartDateLabel : m_pEndDateLabel) = date;
    UIImageView* arrow =
        newImageViewWithImage(UIImage::imageNamed(u"common_icon_arrow.png"_s), QRect(290, 16, 8, 13), cell);
    arrow->setObjectName(u"dateArrow"_s);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

void RecordSearchView::refreshButtonImageWithCurrentIndex(int currentIndex, int oldIndex)
{
    // The test is against currentIndex on both passes, so when the two rows are the same, as after
    // tapping the chosen row again, it stays marked. A row without a cell is skipped.
    for (const int row : {oldIndex, currentIndex}) {
        if (UITableViewCell* cell = m_pTableView->cellForRowAtIndexPath({0, row}))
            if (auto* mark = cell->findChild<UIImageView*>(u"choiceMark"_s))
                mark->setImage(markImage(row == currentIndex));
    }
}

void RecordSearchView::choose(int index)
{
    // Must be read before m_nCurrentIndex changes. The table is reloaded only when the date rows
    // appear or go; a move between two fixed spans just swaps the marks.
    const bool wasByDate = m_nCurrentIndex == ByDate;
    m_nOldIndex = m_nCurrentIndex;
    m_nCurrentIndex = index;
    refreshButtonImageWithCurrentIndex(m_nCurrentIndex, m_nOldIndex);
    if (index == ByDate && !wasByDate) {
        // New date rows start at the system date.
        const QString today = RecordCalendar::dayText(SystemDate::systemDate().date());
        // Both texts are set before the reload, since newDateCell reads them. Days picked earlier
        // are lost when by-date is left and chosen again.
        m_startDateText = today;
        m_endDateText = today;
        m_pTableView->reloadData();
    } else if (index != ByDate && wasByDate) {
        m_pTableView->reloadData();
    }
}

void RecordSearchView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    table->deselectRowAtIndexPath(path, true);
    // Outside the by-date choice there are no date rows, so only the choice rows count.
    if (m_nCurrentIndex != ByDate) {
        if (path.row < kChoices)
            choose(path.row);
        return;
    }
    // A tap on the by-date row itself matches none of these branches, so the days already picked
    // are kept.
    if (path.row == kStartDateRow)
        showDatePicker(kStartDatePickerTag, m_startDateText);
    else if (path.row == kEndDateRow)
        showDatePicker(kEndDatePickerTag, m_endDateText);
    else if (path.row < ByDate)
        choose(path.row);
}

void RecordSearchView::showDatePicker(int tag, const QString& day)
{
    // One picker at a time. deleteLater puts the deletion off until control is back in the event
    // loop, so an old picker still handling an event is not destroyed under it.
    if (m_pDatePicker)
        m_pDatePicker->deleteLater();
    auto* picker = new ZQDatePicker(m_pickerHost);
    picker->setObjectName(tag == kStartDatePickerTag ? u"startDatePicker"_s : u"endDatePicker"_s);
    // The tag is how ZQDatePickerConfirm tells which of the two days was picked.
    picker->setTag(tag);
    picker->setDelegate(this);
    // Nothing after the bank's today, no earliest day.
    const QDate today = SystemDate::systemDate().date();
    picker->setMaximumDate(today);
    const QDate shown = RecordCalendar::dayFromText(day);
    // A text that is no valid day, or a day after today, opens the picker at today.
    picker->setDate(shown.isValid() && shown <= today ? shown : today);
    m_pDatePicker = picker;
    picker->showInView(m_pickerHost);
}

void RecordSearchView::ZQDatePickerConfirm(ZQDatePicker* picker)
{
    if (!picker)
        return;
    if (picker->tag() == kStartDatePickerTag) {
        // The text is stored even when there is no label to update; the next cell built for the
        // row shows it.
        m_startDateText = picker->date();
        if (m_pStartDateLabel)
            m_pStartDateLabel->setText(m_startDateText);
    } else if (picker->tag() == kEndDatePickerTag) {
        m_endDateText = picker->date();
        if (m_pEndDateLabel)
            m_pEndDateLabel->setText(m_endDateText);
    }
}

QString RecordSearchView::getStartDateString() const
{
    const QDate today = SystemDate::systemDate().date();
    // With today at 15 May the three spans start on 8 May, 16 April and 16 February. The by-date
    // choice falls to the default and returns the stored text. getStartDate repeats these cases,
    // so a change to a span belongs in both.
    switch (m_nCurrentIndex) {
    case LastSevenDays:
        return RecordCalendar::dayText(RecordCalendar::shift(today, 0, -7));
    case LastMonth:
        return RecordCalendar::dayText(RecordCalendar::monthsBackStart(today, 1));
    case LastThreeMonths:
        return RecordCalendar::dayText(RecordCalendar::monthsBackStart(today, RecordCalendar::kSearchMonths));
    default:
        return m_startDateText;
    }
}

QString RecordSearchView::getEndDateString() const
{
    if (m_nCurrentIndex == ByDate)
        return m_endDateText;
    return RecordCalendar::dayText(SystemDate::systemDate().date());
}

QDateTime RecordSearchView::getStartDate() const
{
    // The fixed spans keep the current time of day, as getEndDate does, while a picked day counts
    // from its first moment.
    const QDateTime now = SystemDate::systemDate();
    switch (m_nCurrentIndex) {
    case LastSevenDays:
        return RecordCalendar::shift(now, 0, -7);
    case LastMonth:
        return RecordCalendar::monthsBackStart(now, 1);
    case LastThreeMonths:
        return RecordCalendar::monthsBackStart(now, RecordCalendar::kSearchMonths);
    default:
        return RecordCalendar::dayFromText(m_startDateText).startOfDay();
    }
}

QDateTime RecordSearchView::getEndDate() const
{
    if (m_nCurrentIndex == ByDate)
        return RecordCalendar::dayFromText(m_endDateText).startOfDay();
    return SystemDate::systemDate();
}

bool RecordSearchView::compareDate() const
{
    // Compares whole days, so the time of day plays no part and a range that starts and ends on
    // the same day passes.
    return dayNumber(getEndDateString()) >= dayNumber(getStartDateString());
}

bool RecordSearchView::isValidateTimeRange() const
{
    const QDateTime start = getStartDate();
    const QDateTime end = getEndDate();
    // The earliest start allowed for this end. For an end on 15 May that is 16 February: a start
    // on that day passes, one on 15 February does not. A start after the end gives a negative span
    // and passes here too; the order of the days is for compareDate to judge.
    const QDateTime longest = RecordCalendar::monthsBackStart(end, RecordCalendar::kSearchMonths);
    return start.msecsTo(end) <= longest.msecsTo(end);
}
