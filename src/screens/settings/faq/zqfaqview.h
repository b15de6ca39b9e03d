#pragma once

#include "platform/ui/uitableview.h"

#include <QWidget>
#include <memory>

class ZQFAQModel;

// The FAQ list: one row per question, the question in at most two lines.
// A tap deselects the row, remembers it and asks the shared list screen to
// open its answer.
class ZQFAQView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 53;

    ZQFAQView(const QRect& frame, std::shared_ptr<const ZQFAQModel> model, QWidget* parent = nullptr);

    UITableView* tableView() const { return m_pTableView; }
    int selectedIndex() const { return m_nSelectedIndex; }

    int numberOfRowsInSection(UITableView*, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

private:
    std::shared_ptr<const ZQFAQModel> m_model;
    UITableView* m_pTableView;
    int m_nSelectedIndex = -1;
};
