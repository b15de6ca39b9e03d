/*
 * Lays out a bar with a centred title between an optional left and right item, over a background
 * picture. setItems swaps the items and runs layoutItems, which also runs when the bar is resized
 * or, through the event filter, when an item changes its own size. A flag keeps the layout from
 * starting itself again.
 */
#include "platform/ui/uinavigationbar.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

UINavigationBar::UINavigationBar(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)),
      m_background(UIImage::imageNamed(u"common_img_navBar.png"_s))
{
    setObjectName(u"navigationBar"_s);
    resize(PhoneScreen::kWidth, PhoneScreen::kNavigationBarHeight);
    m_title->setObjectName(u"navigationTitle"_s);
    m_title->setFont(UIFont::boldSystemFontOfSize(18));
    m_title->setAlignment(Qt::AlignCenter);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(pal);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UINavigationBar::setItems(const QString& title, QWidget* left, QWidget* right)
{
    // Replaced items are hidden and no longer watched, but not deleted; one passed in again, on
    // either side, is kept.
    for (QWidget* old : {m_left.data(), m_right.data()}) {
        if (old && old != left && old != right) {
            old->removeEventFilter(this);
            old->hide();
        }
    }
    m_left = left;
    m_right = right;
    for (QWidget* item : {left, right}) {
        if (!item)
            continue;
        // setParent() hides a widget, hence the show() below.
        if (item->parentWidget() != this)
            item->setParent(this);
        item->installEventFilter(this);   // follows the item's own resizes
        item->show();
        item->raise();
    }
    m_title->setText(title);
    layoutItems();
}

QString UINavigationBar::title() const { return m_title->text(); }

void UINavigationBar::layoutItems()
{
    // Placing a visible item sends its resize event at once, which would lead through
    // eventFilter() back into this method.
    const QScopedValueRollback guard(m_layingOut, true);
    const int h = height();
    int leftEdge = kItemMargin;
    int rightEdge = width() - kItemMargin;
    auto sizeOf = [](const QWidget* item) {
        const QSize s = item->size();
        // An item that was never given a size gets its size hint; placing it sets the attribute,
        // so later layouts keep its current size.
        if (s.isEmpty() || !item->testAttribute(Qt::WA_Resized))
            return item->sizeHint().expandedTo(QSize(1, 1));
        return s;
    };
    auto place = [h](QWidget* item, int x, const QSize& s) {
        item->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
    };
    if (m_left) {
        place(m_left, kItemMargin, sizeOf(m_left));
        leftEdge = m_left->geometry().right() + 1 + kItemMargin;
    }
    if (m_right) {
        const QSize s = sizeOf(m_right);
        place(m_right, width() - kItemMargin - s.width(), s);
        rightEdge = m_right->geometry().left() - kItemMargin;
    }
    // Centred on the bar, as wide as the items on both sides allow.
    const int side = qMax(leftEdge, width() - rightEdge);
    // The wider side counts for both, which keeps the title centred: with edges at 60 and 280 on a
    // bar 320 wide, side is 60 and the title 200 wide.
    m_title->setGeometry(side, 0, qMax(0, width() - 2 * side), h);
}

void UINavigationBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isNull()) {
        p.fillRect(rect(), QColor(195, 61, 36));
        return;
    }
    // The picture keeps its own height instead of being squeezed into the bar; the widget clips
    // what reaches below.
    const QSize s = m_background.size();
    m_background.drawInRect(p, QRectF(0, 0, PhoneScreen::kWidth, s.height()));
}

void UINavigationBar::resizeEvent(QResizeEvent*) { layoutItems(); }

bool UINavigationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_left || watched == m_right)) {
        // Placing an item resizes it too; that one needs no new layout.
        if (!m_layingOut)
            layoutItems();
    }
    return QWidget::eventFilter(watched, event);
}
