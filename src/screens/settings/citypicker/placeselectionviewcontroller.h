#pragma once

#include "platform/ui/uitableview.h"
#include "platform/ui/uiviewcontroller.h"

#include <QStringList>

class QLabel;
class UIButton;
class UITextField;

// What the province and the city screen share: a list of names under a
// search bar that narrows it as the text changes, and a right button "其他"
// that turns the bar into a free entry for a place the list lacks.
class PlaceSelectionViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kLastRowHeight = 50;
    static constexpr int kSearchBarHeight = 44;

    explicit PlaceSelectionViewController(QObject* parent = nullptr);

    // The list shown now.
    QStringList tableDataSource() const { return m_tableDataSource; }
    // True in search mode, false in free-entry mode.
    bool isOtherActived() const { return m_isOtherActived; }
    UITextField* searchField() const { return m_pSearchField; }
    UIButton* searchButton() const { return m_pSearchButton; }
    UIButton* otherButton() const { return m_pOtherButton; }
    QLabel* otherCityLabel() const { return m_pOtherCityLabel; }
    UITableView* tableView() const { return m_pTableView; }

    // The search button: filters, or in free entry hands the text on.
    void search(UIButton* sender);
    // The right button: switches between search and free entry.
    void otherButtonEvents(UIButton* sender);
    // Every change of the search text.
    void editAction(UITextField* sender);
    // Narrows the shown list to the names holding the search text, in any
    // letter case; an empty text shows the full list.
    void filterDataSource();

    int numberOfRowsInSection(UITableView*, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    // The full list, the screen's title and the search placeholder.
    virtual QStringList fullList() const = 0;
    virtual QString screenTitle() const = 0;
    virtual QString keywordPlaceholder() const = 0;
    virtual bool showsArrow() const { return false; }
    // The free entry, not empty.
    virtual void handOnFreeEntry(const QString& text) = 0;
    // The shown list becomes a copy of the full list.
    void resetDataSource();
    void hideKeyboard();
    void popToFeedback();

private:
    void showMessage(const QString& text);
    QStringList m_tableDataSource;
    UITextField* m_pSearchField = nullptr;
    UIButton* m_pSearchButton = nullptr;
    UIButton* m_pOtherButton = nullptr;
    QLabel* m_pOtherCityLabel = nullptr;
    UITableView* m_pTableView = nullptr;
    bool m_isOtherActived = true;
};
