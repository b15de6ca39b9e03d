#pragma once

#include "platform/ui/uitableview.h"
#include "screens/records/search/recordsearchviewdelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/zqdatepicker.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class UIButton;

// The search choices: the last seven days, month or three months, or
// "按日期" with a start-date and an end-date row that open a date picker;
// the range as texts and instants, and its two checks. The "搜索" button
// below reports to the controller.
class RecordSearchView : public QWidget,
                         public UITableViewDataSource,
                         public UITableViewDelegate,
                         public ZQDatePickerDelegate
{
    Q_OBJECT
public:
    enum Choice { LastSevenDays = 0, LastMonth = 1, LastThreeMonths = 2, ByDate = 3 };
    static constexpr int kStartDateRow = 4;
    static constexpr int kEndDateRow = 5;
    static constexpr int kStartDatePickerTag = 100;
    static constexpr int kEndDatePickerTag = 101;

    // pickerHost: where the date picker slides up (the whole application frame).
    RecordSearchView(const QRect& frame, RecordSearchViewDelegate* delegate, QWidget* pickerHost,
                     QWidget* parent = nullptr);
    ~RecordSearchView() override;

    int currentIndex() const { return m_nCurrentIndex; }
    int oldIndex() const { return m_nOldIndex; }
    const QStringList& titles() const { return titleArray; }

    // The range chosen: texts "yyyy-MM-dd", and instants (the start of the
    // picked days; the system date with its time of day for the presets).
    QString getStartDateString() const;
    QString getEndDateString() const;
    QDateTime getStartDate() const;
    QDateTime getEndDate() const;
    // The end is not before the start (compared as the numbers of the texts).
    bool compareDate() const;
    // The range is no longer than three calendar months up to its end.
    bool isValidateTimeRange() const;

    // The texts of the two date rows (shown while "按日期" is chosen).
    QString startDateText() const { return m_startDateText; }
    QString endDateText() const { return m_endDateText; }
    ZQDatePicker* datePicker() const { return m_pDatePicker; }
    UITableView* tableView() const { return m_pTableView; }
    UIButton* searchButton() const { return m_pSearchButton; }

    void refreshButtonImageWithCurrentIndex(int currentIndex, int oldIndex);

    int numberOfRowsInSection(UITableView*, int) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override;
    QWidget* viewForHeaderInSection(UITableView*, int) override;
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

    void ZQDatePickerConfirm(ZQDatePicker* picker) override;

private:
    void choose(int index);
    void showDatePicker(int tag, const QString& day);
    UITableViewCell* newChoiceCell(int row);
    UITableViewCell* newDateCell(int row);

    DelegatePointer<RecordSearchViewDelegate> m_pRecordSearchViewController;
    UITableView* m_pTableView = nullptr;
    int m_nCurrentIndex = LastSevenDays;
    int m_nOldIndex = LastSevenDays;
    // The date rows' labels go with their cells; their texts stay here.
    QPointer<QLabel> m_pStartDateLabel;
    QPointer<QLabel> m_pEndDateLabel;
    QString m_startDateText;
    QString m_endDateText;
    QStringList titleArray;
    QPointer<QWidget> m_pickerHost;
    QPointer<ZQDatePicker> m_pDatePicker;
    UIButton* m_pSearchButton = nullptr;
};
