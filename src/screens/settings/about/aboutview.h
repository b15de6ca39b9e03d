#pragma once

#include "platform/ui/uitableview.h"

#include <QString>
#include <QWidget>

// The about page: the application's picture with its description, then its
// name and build version, on the screen background. Rows do nothing.
class AboutView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kInfoRowHeight = 50;

    explicit AboutView(const QRect& frame, QWidget* parent = nullptr);

    QString descriptionText() const { return m_descriptionText; }
    UITableView* tableView() const { return m_pTableView; }
    // The first row's height: the description wrapped to the screen width
    // less 40, plus 182.
    int descriptionRowHeight() const;

    int numberOfSectionsInTableView(UITableView*) override { return 2; }
    int numberOfRowsInSection(UITableView*, int section) override { return section == 0 ? 1 : 2; }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }

private:
    QString m_descriptionText;
    UITableView* m_pTableView;
};
