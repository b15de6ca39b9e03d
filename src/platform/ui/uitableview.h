#pragma once

#include "platform/ui/uiimage.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <vector>

struct IndexPath
{
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath&) const = default;
};

// One row. Subclasses add their own subviews; the table sets the frame.
class UITableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit UITableViewCell(QWidget* parent = nullptr);

    QLabel* textLabel();                 // made on first use
    void setBackgroundImage(const UIImage& image);
    void setSelectedBackgroundImage(const UIImage& image);
    void setShowsDisclosureIndicator(bool shows);   // "common_icon_arrow.png"
    void setSelectionEnabled(bool enabled) { m_selectable = enabled; }
    bool selectionEnabled() const { return m_selectable; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    UIImage m_bg, m_selectedBg;
    QLabel* m_text = nullptr;
    QLabel* m_arrow = nullptr;
    bool m_selectable = true;
    bool m_selected = false;
    int m_tag = 0;
};

class UITableView;

// What a table asks of its owner; every operation has a default.
class UITableViewDataSource
{
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual int numberOfRowsInSection(UITableView*, int section) = 0;
    // A new cell for the row; the table owns it.
    virtual UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath&) = 0;
};

class UITableViewDelegate
{
public:
    virtual ~UITableViewDelegate() = default;
    virtual int heightForRowAtIndexPath(UITableView*, const IndexPath&) { return 44; }
    virtual int heightForHeaderInSection(UITableView*, int) { return 0; }
    virtual int heightForFooterInSection(UITableView*, int) { return 0; }
    virtual QWidget* viewForHeaderInSection(UITableView*, int) { return nullptr; }   // table owns it
    virtual QWidget* viewForFooterInSection(UITableView*, int) { return nullptr; }
    virtual void didSelectRowAtIndexPath(UITableView*, const IndexPath&) {}
};

// A grouped table: sections with optional header and footer views, rows of
// the heights the delegate gives, vertical scrolling, tap selection and an
// animated deselection.
class UITableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit UITableView(QWidget* parent = nullptr);

    void setDataSource(UITableViewDataSource* ds) { m_ds = ds; }
    void setDelegate(UITableViewDelegate* dg) { m_dg = dg; }
    // Horizontal inset of rows (grouped style), points.
    void setRowInset(int left, int right);
    void setTableHeaderView(QWidget* header);   // above all sections
    void setTableFooterView(QWidget* footer);   // below all sections

    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    UITableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;   // null if none
    QRect rectForRowAtIndexPath(const IndexPath& path) const;   // content coordinates
    void selectRowAtIndexPath(const IndexPath& path);   // as a tap would
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    int contentHeight() const;
    void setContentOffset(int y);
    int contentOffset() const;

    static constexpr int kDeselectMs = 250;

private:
    struct Row { IndexPath path; QPointer<UITableViewCell> cell; QRect rect; };
    void layoutContent();
    bool eventFilter(QObject* o, QEvent* e) override;
    UITableViewDataSource* m_ds = nullptr;
    UITableViewDelegate* m_dg = nullptr;
    QWidget* m_content;
    QPointer<QWidget> m_header, m_footer;
    std::vector<Row> m_rows;
    std::vector<QPointer<QWidget>> m_sectionViews;
    int m_insetLeft = 0, m_insetRight = 0;
    int m_height = 0;
};
