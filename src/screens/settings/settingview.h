#pragma once

#include "platform/ui/uitableview.h"
#include "widgets/delegatepointer.h"

#include <QStringList>
#include <QWidget>

class SettingViewDelegate;

// The settings menu's rows on its background picture: an icon, a white
// title, an arrow and a line each; a tapped row is deselected again and
// reported to the delegate.
class SettingView : public QWidget, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 45;
    static constexpr int kRowWidth = 260;

    SettingView(const QRect& frame, SettingViewDelegate* delegate, QWidget* parent = nullptr);

    QStringList iconArray() const { return m_iconArray; }
    QStringList titleArray() const { return m_titleArray; }
    UITableView* tableView() const { return m_pTableView; }

    int numberOfRowsInSection(UITableView*, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

private:
    DelegatePointer<SettingViewDelegate> m_delegate;
    QStringList m_iconArray;
    QStringList m_titleArray;
    UITableView* m_pTableView;
};
