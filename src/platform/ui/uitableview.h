#pragma once

#include "platform/ui/uiimage.h"

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QVariantAnimation;
class UIImageView;

struct IndexPath
{
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath&) const = default;
};

// One row. Subclasses add their own subviews; the table sets the frame.
// The background picture fills the cell (stretched by its caps); the
// selected one is laid over it while the row is selected.
class UITableViewCell : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal selectionOpacity READ selectionOpacity WRITE setSelectionOpacity)
public:
    explicit UITableViewCell(QWidget* parent = nullptr);

    QLabel* textLabel();                 // made on first use
    void setBackgroundImage(const UIImage& image);
    void setSelectedBackgroundImage(const UIImage& image);
    UIImage backgroundImage() const { return m_bg; }
    UIImage selectedBackgroundImage() const { return m_selectedBg; }
    void setShowsDisclosureIndicator(bool shows);   // "common_icon_arrow.png"
    bool showsDisclosureIndicator() const { return m_arrow != nullptr; }
    // A cell with selection off neither highlights nor reports taps.
    void setSelectionEnabled(bool enabled) { m_selectable = enabled; }
    bool selectionEnabled() const { return m_selectable; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { setSelected(selected, false); }
    // Deselecting animated fades the selected look out over kDeselectMs.
    void setSelected(bool selected, bool animated);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    IndexPath indexPath() const { return m_path; }

    // How much of the selected look shows (1 selected, 0 not, between while fading).
    qreal selectionOpacity() const { return m_selectionOpacity; }
    void setSelectionOpacity(qreal opacity);

    static constexpr int kDeselectMs = 250;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class UITableView;
    void layoutSubviews();
    UIImage m_bg, m_selectedBg;
    QLabel* m_text = nullptr;
    UIImageView* m_arrow = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    IndexPath m_path;
    qreal m_selectionOpacity = 0;
    bool m_selectable = true;
    bool m_selected = false;
    int m_tag = 0;
};

class UITableView;

// What a table asks of its owner; every operation but the two row ones has
// a default.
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
// the heights the delegate gives, vertical scrolling (wheel or drag), tap
// selection (press and release on a row without dragging) and an animated
// deselection. Data source and delegate are not owned and must outlive the
// table's use of them. Cells are named "cell_<section>_<row>" unless they
// carry a name of their own.
class UITableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit UITableView(QWidget* parent = nullptr);

    void setDataSource(UITableViewDataSource* ds) { m_ds = ds; }
    void setDelegate(UITableViewDelegate* dg) { m_dg = dg; }
    // Horizontal inset of rows (grouped style), points.
    void setRowInset(int left, int right);
    void setTableHeaderView(QWidget* header);   // above all sections; owned
    void setTableFooterView(QWidget* footer);   // below all sections; owned
    QWidget* tableHeaderView() const { return m_header; }
    QWidget* tableFooterView() const { return m_footer; }

    // Asks the data source and delegate again and rebuilds every cell; the
    // selection is cleared.
    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    UITableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;   // null if none
    QRect rectForRowAtIndexPath(const IndexPath& path) const;   // content coordinates
    QWidget* headerViewForSection(int section) const;
    QWidget* footerViewForSection(int section) const;
    std::optional<IndexPath> indexPathForCell(const UITableViewCell* cell) const;
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // As a tap would: highlights the row and tells the delegate.
    void selectRowAtIndexPath(const IndexPath& path);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    int contentHeight() const;
    // Scrolls the rows to y (0: the first row at the top of the rows' area).
    void setContentOffset(int y);
    // How far the rows are scrolled; below zero while a gap shows above the
    // first row (a pull past the top, or the top inset).
    int contentOffset() const;
    QWidget* contentView() const { return m_content; }

    // Pulling past the top (off by default): the rows follow the finger
    // down, leaving a gap above the first row, and spring back to the top
    // inset on release, after didEndDragging.
    void setPullDownEnabled(bool enabled) { m_pullEnabled = enabled; }
    bool isPullDownEnabled() const { return m_pullEnabled; }
    // A gap kept above the first row (a refresh header shows in it);
    // animated over kInsetAnimationMs.
    void setContentInsetTop(int inset, bool animated);
    int contentInsetTop() const { return m_insetTop; }
    // The gap above the first row now: the top inset plus any pull.
    int contentTopGap() const { return m_insetTop + m_pull; }
    bool isDragging() const { return m_dragging; }

    static constexpr int kDeselectMs = UITableViewCell::kDeselectMs;
    static constexpr int kInsetAnimationMs = 300;
    static constexpr int kSpringBackMs = 200;

Q_SIGNALS:
    // Also while the gap above the first row changes.
    void didScroll(int offset);
    void didEndDragging();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Row
    {
        IndexPath path;
        QPointer<UITableViewCell> cell;
        QRect rect;
    };
    struct Section
    {
        int rows = 0;
        QPointer<QWidget> header, footer;
        int headerHeight = 0, footerHeight = 0;
    };
    void layoutContent();
    void clearContent();
    // The gap's new parts, applied as the viewport's top margin.
    void setGap(int insetTop, int pull);
    void springBack();
    void tap(UITableViewCell* cell);
    bool eventFilter(QObject* o, QEvent* e) override;
    const Row* findRow(const IndexPath& path) const;
    UITableViewDataSource* m_ds = nullptr;
    UITableViewDelegate* m_dg = nullptr;
    QWidget* m_content;
    QPointer<QWidget> m_header, m_footer;
    std::vector<Row> m_rows;
    std::vector<Section> m_sections;
    std::optional<IndexPath> m_selected;
    int m_insetLeft = 0, m_insetRight = 0;
    int m_height = 0;
    // Drag tracking: where the press was and the offset then.
    QPoint m_pressPos;
    int m_pressOffset = 0;
    QPointer<UITableViewCell> m_pressCell;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pullEnabled = false;
    int m_insetTop = 0;
    int m_pull = 0;
    QPointer<QVariantAnimation> m_insetAnimation;
    QPointer<QVariantAnimation> m_springBack;
};
