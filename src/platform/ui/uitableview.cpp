/*
 * Shows sections of rows as cell widgets in a scroll area and turns mouse events into taps, drags
 * and pulls. reloadData() drops the old cells and asks data source and delegate for every section
 * and row up front; layoutContent() then stacks the results from top to bottom. In eventFilter() a
 * tap selects a row, while a drag moves the scroll bar or opens the gap above the rows. That gap
 * is m_insetTop, held until changed, plus m_pull, which springBack() brings to zero after the
 * release; setGap() applies both.
 */
#include "platform/ui/uitableview.h"

#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

// ---- UITableViewCell ----

UITableViewCell::UITableViewCell(QWidget* parent) : QWidget(parent) {}

// The label is made on first use and laid out at once, because the cell may already have its size
// and get no further resize.
QLabel* UITableViewCell::textLabel()
{
    if (!m_text) {
        m_text = new QLabel(this);
        m_text->setObjectName(u"textLabel"_s);
        m_text->setFont(UIFont::boldSystemFontOfSize(16));
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text->show();
        layoutSubviews();
    }
    return m_text;
}

void UITableViewCell::setBackgroundImage(const UIImage& image)
{
    m_bg = image;
    update();
}

void UITableViewCell::setSelectedBackgroundImage(const UIImage& image)
{
    m_selectedBg = image;
    update();
}

void UITableViewCell::setShowsDisclosureIndicator(bool shows)
{
    if (shows == (m_arrow != nullptr))
        return;
    if (shows) {
        m_arrow = new UIImageView(UIImage::imageNamed(u"common_icon_arrow.png"_s), this);
        m_arrow->setObjectName(u"disclosureIndicator"_s);
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_arrow->show();
    } else {
        m_arrow->deleteLater();
        m_arrow->hide();
        m_arrow = nullptr;
    }
    layoutSubviews();
}

// Selection shows at once; a deselection fades only if asked to and if some highlight is still
// visible. m_selected changes immediately in each case, ahead of the fade.
void UITableViewCell::setSelected(bool selected, bool animated)
{
    if (m_fade)
        m_fade->stop();
    m_selected = selected;
    if (selected || !animated || m_selectionOpacity <= 0) {
        setSelectionOpacity(selected ? 1 : 0);
        return;
    }
    auto* fade = new QPropertyAnimation(this, "selectionOpacity", this);
    fade->setDuration(kDeselectMs);
    fade->setStartValue(m_selectionOpacity);
    fade->setEndValue(0.0);
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void UITableViewCell::setSelectionOpacity(qreal opacity)
{
    m_selectionOpacity = qBound(0.0, opacity, 1.0);
    update();
}

// A 300 wide cell with a 9 by 13 arrow puts the arrow at x 281 and ends the text at 276, making it
// 261 wide; without an arrow the text is 285 wide.
void UITableViewCell::layoutSubviews()
{
    int right = width();
    if (m_arrow) {
        const QSize s = m_arrow->image().isNull() ? QSize(9, 13) : m_arrow->image().size();
        m_arrow->setGeometry(width() - 10 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
        right = m_arrow->x() - 5;
    }
    if (m_text)
        m_text->setGeometry(15, 0, qMax(0, right - 15), height());
}

void UITableViewCell::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void UITableViewCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_bg.isNull())
        m_bg.drawInRect(p, rect());
    if (m_selectionOpacity <= 0)
        return;
    // The highlight is painted over the normal background, so lowering its opacity lets that
    // background come through.
    p.setOpacity(m_selectionOpacity);
    if (!m_selectedBg.isNull())
        m_selectedBg.drawInRect(p, rect());
    else
        p.fillRect(rect(), QColor(217, 217, 217));
}

// ---- UITableView ----

UITableView::UITableView(QWidget* parent) : QScrollArea(parent), m_content(new QWidget)
{
    setObjectName(u"tableView"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A phone shows no scroll bar beside the rows; wheel and drag scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_content->setObjectName(u"tableContent"_s);
    setWidget(m_content);
    // setWidget turns the content's background fill back on: the grouped
    // table lets the screen's background show between its rows.
    m_content->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    m_content->installEventFilter(this);
    // A finger on the gap above the rows (a refresh header lets touches
    // through) drags the rows as well.
    installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT didScroll(contentOffset()); });
}

void UITableView::setRowInset(int left, int right)
{
    m_insetLeft = qMax(0, left);
    m_insetRight = qMax(0, right);
    layoutContent();
}

// The table takes the header over and deletes the one it replaces. layoutContent() stretches it to
// the table's width but keeps its height, so the header needs its height before this call.
void UITableView::setTableHeaderView(QWidget* header)
{
    if (m_header == header)
        return;
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header) {
        header->setParent(m_content);
        header->installEventFilter(this);
        header->show();
    }
    layoutContent();
}

void UITableView::setTableFooterView(QWidget* footer)
{
    if (m_footer == footer)
        return;
    if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    if (footer) {
        footer->setParent(m_content);
        footer->installEventFilter(this);
        footer->show();
    }
    layoutContent();
}

// Drops rows and sections but keeps the table's own header and footer. Resetting m_pressed makes
// the rest of a press under way count for nothing, and the selection ends without a call to the
// delegate.
void UITableView::clearContent()
{
    // Later, not now: a reload often starts inside a cell's own tap.
    for (Row& r : m_rows) {
        if (r.cell) {
            r.cell->hide();
            r.cell->deleteLater();
        }
    }
    for (Section& s : m_sections) {
        for (QWidget* w : {s.header.data(), s.footer.data()}) {
            if (w) {
                w->hide();
                w->deleteLater();
            }
        }
    }
    m_rows.clear();
    m_sections.clear();
    m_selected.reset();
    m_pressCell = nullptr;
    m_pressed = false;
}

void UITableView::reloadData()
{
    clearContent();
    if (!m_ds) {
        layoutContent();
        return;
    }
    const int sections = qMax(0, m_ds->numberOfSectionsInTableView(this));
    m_sections.resize(sections);
    for (int s = 0; s < sections; ++s) {
        Section& sec = m_sections[s];
        sec.rows = qMax(0, m_ds->numberOfRowsInSection(this, s));
        if (m_dg) {
            sec.headerHeight = qMax(0, m_dg->heightForHeaderInSection(this, s));
            sec.footerHeight = qMax(0, m_dg->heightForFooterInSection(this, s));
            sec.header = m_dg->viewForHeaderInSection(this, s);
            sec.footer = m_dg->viewForFooterInSection(this, s);
        }
        for (QWidget* w : {sec.header.data(), sec.footer.data()}) {
            if (w) {
                w->setParent(m_content);
                w->installEventFilter(this);
                w->show();
            }
        }
        for (int r = 0; r < sec.rows; ++r) {
            const IndexPath path{s, r};
            Row row;
            row.path = path;
            row.cell = m_ds->cellForRowAtIndexPath(this, path);
            // Rows are 44 high without a delegate. The rectangle carries just the height until
            // layoutContent() fills in the rest.
            const int h = m_dg ? qMax(0, m_dg->heightForRowAtIndexPath(this, path)) : 44;
            row.rect = QRect(0, 0, 0, h);
            if (row.cell) {
                UITableViewCell* cell = row.cell;
                cell->m_path = path;
                if (cell->objectName().isEmpty())
                    cell->setObjectName(u"cell_%1_%2"_s.arg(s).arg(r));
                cell->setParent(m_content);
                cell->installEventFilter(this);
                cell->setSelected(false);
                cell->show();
            }
            m_rows.push_back(row);
        }
    }
    layoutContent();
}

// Stacks everything by a running y. With a 40 high table header, a 20 high section header and 44
// high rows inset by 10 on both sides of a 320 wide table, the first rows stand at y 60 and 104,
// at x 10 and 300 wide; section headers and footers ignore the inset.
void UITableView::layoutContent()
{
    const int width = viewport()->width();
    const int rowWidth = qMax(0, width - m_insetLeft - m_insetRight);
    int y = 0;
    if (m_header) {
        m_header->setGeometry(0, y, width, m_header->height());
        y += m_header->height();
    }
    // m_rows is one flat list in section order, so a single index runs on across the sections.
    std::size_t rowIndex = 0;
    for (Section& sec : m_sections) {
        if (sec.header)
            sec.header->setGeometry(0, y, width, sec.headerHeight);
        y += sec.headerHeight;
        for (int r = 0; r < sec.rows && rowIndex < m_rows.size(); ++r, ++rowIndex) {
            Row& row = m_rows[rowIndex];
            row.rect = QRect(m_insetLeft, y, rowWidth, row.rect.height());
            if (row.cell)
                row.cell->setGeometry(row.rect);
            y += row.rect.height();
        }
        if (sec.footer)
            sec.footer->setGeometry(0, y, width, sec.footerHeight);
        y += sec.footerHeight;
    }
    if (m_footer) {
        m_footer->setGeometry(0, y, width, m_footer->height());
        y += m_footer->height();
    }
    m_height = y;
    m_content->resize(width, qMax(y, 1));
}

void UITableView::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    layoutContent();
}

int UITableView::numberOfSections() const { return int(m_sections.size()); }

int UITableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[section].rows;
}

const UITableView::Row* UITableView::findRow(const IndexPath& path) const
{
    for (const Row& r : m_rows)
        if (r.path == path)
            return &r;
    return nullptr;
}

UITableViewCell* UITableView::cellForRowAtIndexPath(const IndexPath& path) const
{
    const Row* r = findRow(path);
    return r ? r->cell.data() : nullptr;
}

QRect UITableView::rectForRowAtIndexPath(const IndexPath& path) const
{
    const Row* r = findRow(path);
    return r ? r->rect : QRect();
}

QWidget* UITableView::headerViewForSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[section].header.data() : nullptr;
}

QWidget* UITableView::footerViewForSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[section].footer.data() : nullptr;
}

std::optional<IndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const
{
    // The null check matters: a row whose cell was deleted holds null and would match a null
    // argument.
    for (const Row& r : m_rows)
        if (cell && r.cell == cell)
            return r.path;
    return std::nullopt;
}

// A call from code notifies the delegate just as a tap does, also when the row is already
// selected. Rows without a cell or with selection disabled are ignored.
void UITableView::selectRowAtIndexPath(const IndexPath& path)
{
    UITableViewCell* cell = cellForRowAtIndexPath(path);
    if (!cell || !cell->selectionEnabled())
        return;
    if (m_selected && *m_selected != path) {
        if (UITableViewCell* old = cellForRowAtIndexPath(*m_selected))
            old->setSelected(false);
    }
    cell->setSelected(true);
    // Recorded before the delegate is told, so the delegate can deselect the row or reload the
    // table from its callback.
    m_selected = path;
    if (m_dg)
        m_dg->didSelectRowAtIndexPath(this, path);
}

void UITableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    if (UITableViewCell* cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
    if (m_selected && *m_selected == path)
        m_selected.reset();
}

int UITableView::contentHeight() const { return m_height; }

void UITableView::setContentOffset(int y) { verticalScrollBar()->setValue(y); }

// How far the rows are scrolled past the table's top, negative while a gap is open above them at
// rest. It is not the inverse of setContentOffset(), which sets the bare scroll bar: with a gap of
// 60, setting 0 reads back as -60.
int UITableView::contentOffset() const { return verticalScrollBar()->value() - contentTopGap(); }

void UITableView::setGap(int insetTop, int pull)
{
    insetTop = qMax(0, insetTop);
    pull = qMax(0, pull);
    if (insetTop == m_insetTop && pull == m_pull)
        return;
    // Stored before the margins change, so slots reached through that change read the new gap. The
    // signal at the end is needed since the scroll bar's value may stay the same.
    m_insetTop = insetTop;
    m_pull = pull;
    // The rows' area starts below the gap; whatever lies behind the table
    // (a refresh header) shows in it.
    setViewportMargins(0, m_insetTop + m_pull, 0, 0);
    Q_EMIT didScroll(contentOffset());
}

void UITableView::setContentInsetTop(int inset, bool animated)
{
    if (m_insetAnimation)
        m_insetAnimation->stop();
    // With no inset, the rows pulled 80 and a new inset of 60, the pull becomes 20 and the gap
    // stays 80; springBack() then closes those 20 and the rows rest at 60.
    if (!animated) {
        // Rows pulled down stay where they are: the pull gives up what the
        // inset now holds.
        const int pull = m_pull > 0 ? qMax(0, m_insetTop + m_pull - qMax(0, inset)) : 0;
        setGap(inset, pull);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kInsetAnimationMs);
    animation->setStartValue(m_insetTop);
    animation->setEndValue(qMax(0, inset));
    // Changes the inset and reads the pull afresh at each step, while springBack() does the
    // reverse, so both animations can run together.
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setGap(value.toInt(), m_pull); });
    m_insetAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UITableView::springBack()
{
    if (m_pull <= 0 || m_springBack)
        return;
    auto* spring = new QVariantAnimation(this);
    spring->setDuration(kSpringBackMs);
    spring->setStartValue(m_pull);
    spring->setEndValue(0);
    spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(spring, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setGap(m_insetTop, value.toInt()); });
    m_springBack = spring;
    spring->start(QAbstractAnimation::DeleteWhenStopped);
}

void UITableView::tap(UITableViewCell* cell)
{
    if (const auto path = indexPathForCell(cell))
        selectRowAtIndexPath(*path);
}

// Handles the mouse for whichever watched widget got the event, the cells included, and consumes a
// left-button press up to its release. Global positions are used because the pressed cell itself
// moves with the rows.
bool UITableView::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        // A press catches rows that are still springing back where they are.
        if (m_springBack)
            m_springBack->stop();
        m_pressPos = me->globalPosition().toPoint();
        m_pressOffset = contentOffset();
        m_pressCell = qobject_cast<UITableViewCell*>(o);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint delta = me->globalPosition().toPoint() - m_pressPos;
        // Below the system's drag distance the press still counts as a tap; once passed, the drag
        // lasts until release even if the pointer returns.
        if (!m_dragging && delta.manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            const int wanted = m_pressOffset - delta.y();
            // Press at offset 0 with no inset and move down 80: wanted is -80, so the scroll bar
            // goes to 0 and the pull becomes 80. With an inset of 60 and wanted at -90 the pull is
            // 30.
            if (m_pullEnabled && wanted < -m_insetTop) {
                setContentOffset(0);
                setGap(m_insetTop, -wanted - m_insetTop);
            } else {
                // Closes the pull first, then scrolls: with an inset of 60 and wanted at -20 the
                // scroll bar goes to 40, which contentOffset() reads as -20.
                setGap(m_insetTop, 0);
                setContentOffset(wanted + m_insetTop);
            }
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!m_pressed || me->button() != Qt::LeftButton)
            break;
        m_pressed = false;
        if (m_dragging) {
            m_dragging = false;
            // Told first, so that a refresh header can still read how far
            // the rows were pulled and hold them at a new inset.
            Q_EMIT didEndDragging();
            springBack();
            return true;
        }
        // A tap that caught rows springing back lets them go on.
        springBack();
        UITableViewCell* cell = m_pressCell;
        m_pressCell = nullptr;
        // The position is relative to the widget that got the release, so it is compared with the
        // cell's rectangle only when that widget is the pressed cell. The tap goes last, since the
        // delegate may reload the table and drop the cell.
        if (cell && cell == o && cell->rect().contains(me->position().toPoint()))
            tap(cell);
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(o, e);
}
