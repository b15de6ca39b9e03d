/*
 * Follows a table's scrolling to show an arrow or spinner in the gap above the rows and to decide
 * when a refresh starts. didScroll moves the header and switches between Normal and Pulling during
 * a drag; didEndDragging either falls back to Normal or enters Loading, holds the gap open and
 * emits refreshTriggered. setState() changes the header's look alone, so its callers set the
 * table's inset. Loading ends with finishRefreshing(), and until then scrolling cannot change the
 * state.
 */
#include "platform/ui/uipullrefreshheaderview.h"

#include "platform/ui/uifont.h"
#include "platform/ui/uitableview.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
const QColor kTextColour(79, 82, 87);
// Twelve steps of 80 ms give one turn in 960 ms.
constexpr int kSpinSteps = 12;
constexpr int kSpinTickMs = 80;
// Arrow and spinner stand in a column left of the texts.
constexpr int kSymbolCentreX = 50;

QLabel* newLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTextColour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

UIPullRefreshHeaderView::UIPullRefreshHeaderView(UITableView* table)
    : QWidget(table)
    , m_table(table)
    , m_statusLabel(newLabel(UIFont::boldSystemFontOfSize(13), this))
    , m_lastUpdatedLabel(newLabel(UIFont::systemFontOfSize(12), this))
{
    setObjectName(u"m_pRefreshHeaderView"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusLabel->setObjectName(u"refreshStatusLabel"_s);
    m_lastUpdatedLabel->setObjectName(u"refreshLastUpdatedLabel"_s);
    m_statusLabel->setText(normalText());
    stampLastUpdated();

    m_arrowFlip.setDuration(kArrowFlipMs);
    connect(&m_arrowFlip, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_arrowAngle = v.toReal();
        update();
    });
    m_spin.setInterval(kSpinTickMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_spinStep = (m_spinStep + 1) % kSpinSteps;
        update();
    });

    if (table) {
        table->setPullDownEnabled(true);
        table->installEventFilter(this);
        connect(table, &UITableView::didScroll, this, &UIPullRefreshHeaderView::tableScrolled);
        connect(table, &UITableView::didEndDragging, this, &UIPullRefreshHeaderView::tableEndedDragging);
    }
    place();
    // A child added to a table already on screen stays hidden until shown.
    show();
}

UIPullRefreshHeaderView::~UIPullRefreshHeaderView()
{
    // When the table itself goes, it deletes this header after its own part
    // is gone; it is then a table no more, and there is nothing to undo.
    if (auto* table = qobject_cast<UITableView*>(m_table.data())) {
        table->removeEventFilter(this);
        table->setPullDownEnabled(false);
        // This can emit didScroll and so reach tableScrolled() from inside the destructor; the
        // labels that place() moves still exist at this point.
        table->setContentInsetTop(0, false);
    }
}

QString UIPullRefreshHeaderView::normalText()
{
    return u"下拉可以刷新"_s;
}

QString UIPullRefreshHeaderView::pullingText()
{
    return u"松开即可刷新"_s;
}

QString UIPullRefreshHeaderView::loadingText()
{
    return u"加载中..."_s;
}

QString UIPullRefreshHeaderView::statusText() const
{
    return m_statusLabel->text();
}

QString UIPullRefreshHeaderView::lastUpdatedText() const
{
    return m_lastUpdatedLabel->text();
}

void UIPullRefreshHeaderView::stampLastUpdated()
{
    // The phone's own clock, as the platform's header has it.
    m_lastUpdatedLabel->setText(u"最后更新: "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm"_s));
}

void UIPullRefreshHeaderView::setState(State state)
{
    // Repeated calls during a drag stop here, so the arrow's turn is not started anew at each
    // scroll step.
    if (state == m_state)
        return;
    const State old = m_state;
    m_state = state;
    switch (state) {
    case State::Normal:
        m_statusLabel->setText(normalText());
        m_spin.stop();
        break;
    case State::Pulling:
        m_statusLabel->setText(pullingText());
        break;
    case State::Loading:
        m_statusLabel->setText(loadingText());
        m_spinStep = 0;
        m_spin.start();
        break;
    }
    m_arrowFlip.stop();
    const qreal target = state == State::Pulling ? 180 : 0;
    if (state == State::Loading || old == State::Loading) {
        // Hidden while loading: it turns back out of sight.
        m_arrowAngle = target;
    } else {
        // Begins at the present angle: pushed back up at 120 degrees, the arrow returns from 120
        // to 0 without a jump.
        m_arrowFlip.setStartValue(m_arrowAngle);
        m_arrowFlip.setEndValue(target);
        m_arrowFlip.start();
    }
    update();
}

void UIPullRefreshHeaderView::beginRefreshing()
{
    if (isLoading())
        return;
    setState(State::Loading);
    if (m_table)
        m_table->setContentInsetTop(kLoadingInset, false);
}

void UIPullRefreshHeaderView::finishRefreshing(bool animated)
{
    // Read before the state changes, since the time is stamped only when a refresh was really
    // under way.
    const bool wasLoading = isLoading();
    setState(State::Normal);
    if (wasLoading)
        stampLastUpdated();
    if (m_table)
        m_table->setContentInsetTop(0, animated);
}

void UIPullRefreshHeaderView::tableScrolled(int offset)
{
    place();
    if (!m_table || isLoading() || !m_table->isDragging())
        return;
    // Offsets are negative while the rows are pulled down: -65 gives Pulling, -64 gives Normal.
    // The isDragging() check above keeps rows that spring back after the release from changing the
    // state.
    setState(offset <= -kTriggerDistance ? State::Pulling : State::Normal);
}

void UIPullRefreshHeaderView::tableEndedDragging()
{
    if (!m_table || isLoading())
        return;
    if (m_table->contentOffset() > -kTriggerDistance) {
        setState(State::Normal);
        return;
    }
    // Loading is set before the inset, whose didScroll then just moves the header. The signal goes
    // last, so a handler may call finishRefreshing() at once and finds state and inset already in
    // place.
    setState(State::Loading);
    m_table->setContentInsetTop(kLoadingInset, false);
    Q_EMIT refreshTriggered();
}

void UIPullRefreshHeaderView::place()
{
    if (!m_table)
        return;
    const int width = m_table->width();
    // The header's lower edge sits on the top of the rows' area: a gap of 80 puts its top at 20, a
    // gap of 0 at -60, out of sight above the table.
    setGeometry(0, m_table->contentTopGap() - kHeight, width, kHeight);
    m_statusLabel->setGeometry(0, 12, width, 20);
    m_lastUpdatedLabel->setGeometry(0, 32, width, 18);
    raise();
}

bool UIPullRefreshHeaderView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void UIPullRefreshHeaderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSymbolCentreX, height() / 2.0);
    if (isLoading()) {
        // Twelve spokes, the newest darkest, turning.
        for (int i = 0; i < kSpinSteps; ++i) {
            // Steps since the spoke was newest: at m_spinStep 3, spoke 3 has age 0 and full
            // opacity, spoke 2 has age 1, and spoke 4 has age 11 and opacity 0.25.
            const int age = (m_spinStep - i + kSpinSteps) % kSpinSteps;
            QColor c = kTextColour;
            c.setAlphaF(1.0 - 0.75 * age / (kSpinSteps - 1));
            p.save();
            p.translate(centre);
            p.rotate(i * 360.0 / kSpinSteps);
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -5), QPointF(0, -9));
            p.restore();
        }
        return;
    }
    // A downward arrow: shaft and head, turned up once pulled far enough.
    p.translate(centre);
    // The turn is about the painter's origin, already moved to the arrow's centre, so the arrow
    // flips in place.
    p.rotate(m_arrowAngle);
    p.setPen(QPen(kTextColour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(0, -16), QPointF(0, 14));
    QPainterPath head;
    head.moveTo(-7, 7);
    head.lineTo(0, 15);
    head.lineTo(7, 7);
    p.drawPath(head);
}
