/*
 * Shows the shared event log as a list of lines. The constructor connects to live events and then
 * replays the kept entries, both through append(), which uses the entry ids to skip repeats, trims
 * the oldest lines and keeps the view at the end if it was there.
 */
#include "platform/simulator/eventlogview.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EventLogView::EventLogView(QWidget* parent) : QWidget(parent), m_pList(new QListWidget(this))
{
    setObjectName(u"eventLogView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_pList->setObjectName(u"eventLog"_s);
    m_pList->setAccessibleName(u"事件记录"_s);
    // Whole lines in the panel's width: an answer's code and time are at its end.
    m_pList->setWordWrap(true);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Smaller than the controls: a line should hold an answer with its time.
    QFont small = m_pList->font();
    // The pixel size is -1 when the font is set in points, hence the two branches. 14 px becomes
    // 11, and 10 px would become 8 but is held at 9.
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(9, small.pixelSize() * 4 / 5));
    else
        small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.8));
    m_pList->setFont(small);
    layout->addWidget(m_pList, 1);

    auto* clear = new QPushButton(u"清除记录"_s, this);
    clear->setObjectName(u"clearEventLogButton"_s);
    // Empties this list only: the log keeps its entries, and m_lastId stays, so cleared lines do
    // not come back.
    connect(clear, &QPushButton::clicked, m_pList, &QListWidget::clear);
    layout->addWidget(clear, 0, Qt::AlignRight);

    EventLog& log = EventLog::shared();
    connect(&log, &EventLog::reported, this, &EventLogView::append);
    for (const EventLog::Entry& e : log.entries())
        append(e);
}

QString EventLogView::lineFor(const EventLog::Entry& entry)
{
    return entry.time.toString(u"HH:mm:ss.zzz"_s) + u"  "_s + entry.text;
}

void EventLogView::append(const EventLog::Entry& entry)
{
    // Kept entries and live ones may overlap when the view is made.
    if (entry.id <= m_lastId)
        return;
    m_lastId = entry.id;
    QScrollBar* bar = m_pList->verticalScrollBar();
    // Measured before the line is added, because the new line can raise the maximum. A reader who
    // has scrolled up is left there.
    const bool atEnd = bar->value() >= bar->maximum();
    auto* item = new QListWidgetItem(lineFor(entry), m_pList);
    item->setToolTip(item->text());
    // takeItem() hands ownership to the caller, so the removed line must be deleted here.
    while (m_pList->count() > kMaxLines)
        delete m_pList->takeItem(0);
    if (atEnd)
        m_pList->scrollToBottom();
}

QStringList EventLogView::lines() const
{
    QStringList out;
    for (int i = 0; i < m_pList->count(); ++i)
        out.append(m_pList->item(i)->text());
    return out;
}
