/*
 * Keeps the look of a button, partly per state, and paints it by hand. Setters store a value and
 * ask for a repaint; paintEvent then finds the current state, takes its picture and colour or else
 * the normal ones, and places icon and title through contentGeometry. imageRect and titleRect use
 * the same calculation, so they report where things are drawn. Setters that also call
 * updateGeometry change what sizeHint tells a surrounding layout.
 */
#include "platform/ui/uibutton.h"

#include "platform/ui/uifont.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
// The result subscripts m_image and m_titleColor, which hold four entries, one for each State in
// order.
int index(UIButton::State s) { return static_cast<int>(s); }
} // namespace

UIButton::UIButton(QWidget* parent) : QAbstractButton(parent), m_font(UIFont::systemFontOfSize(15))
{
    // The other three colours stay invalid, which titleColor() takes as not set and answers with
    // this one.
    m_titleColor[index(State::Normal)] = Qt::black;
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &UIButton::tapped);
}

void UIButton::setBackgroundImage(const UIImage& normal, const UIImage& highlighted)
{
    m_bg = normal;
    m_bgHighlighted = highlighted;
    update();
}

void UIButton::setSelectedBackgroundImage(const UIImage& image)
{
    m_bgSelected = image;
    update();
}

void UIButton::setDisabledBackgroundImage(const UIImage& image)
{
    m_bgDisabled = image;
    update();
}

void UIButton::setImage(const UIImage& image, State state)
{
    m_image[index(state)] = image;
    update();
}

UIImage UIButton::image(State state) const
{
    const UIImage& own = m_image[index(state)];
    return own.isNull() ? m_image[index(State::Normal)] : own;
}

UIImage UIButton::backgroundImage(State state) const
{
    const UIImage* own = &m_bg;
    switch (state) {
    case State::Normal: own = &m_bg; break;
    case State::Highlighted: own = &m_bgHighlighted; break;
    case State::Selected: own = &m_bgSelected; break;
    case State::Disabled: own = &m_bgDisabled; break;
    }
    return own->isNull() ? m_bg : *own;
}

void UIButton::setTitleColor(const QColor& c, State state)
{
    m_titleColor[index(state)] = c;
    update();
}

QColor UIButton::titleColor(State state) const
{
    const QColor& own = m_titleColor[index(state)];
    return own.isValid() ? own : m_titleColor[index(State::Normal)];
}

void UIButton::setTitleShadowColor(const QColor& c)
{
    m_shadowColor = c;
    update();
}

void UIButton::setTitleShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    update();
}

void UIButton::setTitleFont(const QFont& f)
{
    m_font = f;
    updateGeometry();
    update();
}

void UIButton::setTitleOffset(const QPointF& offset)
{
    m_titleOffset = offset;
    update();
}

void UIButton::setContentAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, since contentGeometry() centres the content vertically in any
    // case.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void UIButton::setLayout(Layout layout, int spacing)
{
    m_layout = layout;
    m_spacing = spacing;
    updateGeometry();
    update();
}

void UIButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

UIButton::State UIButton::currentState() const
{
    // The order decides when several hold: a disabled button looks disabled even if selected, and
    // a selected one shows highlighted while it is held down.
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Highlighted;
    if (m_selected)
        return State::Selected;
    return State::Normal;
}

// Measures title and icon, shrinks the icon to the room left, then aligns both within the button.
// The title is never shrunk, so a long one can reach beyond the edges.
UIButton::Geometry UIButton::contentGeometry() const
{
    const QRectF area = rect();
    const QFontMetricsF fm(m_font);
    const QString t = m_layout == Layout::ImageOnly ? QString() : text();
    const QSizeF titleSize = t.isEmpty() ? QSizeF() : QSizeF(fm.horizontalAdvance(t), fm.height());
    const UIImage img = image(currentState());
    QSizeF imageSize = img.isNull() ? QSizeF() : QSizeF(img.size());

    auto fitInto = [](QSizeF s, const QSizeF& box) {
        // Shrinks to fit, never enlarges: a 2x picture blown up looks blurred.
        if (s.isEmpty() || (s.width() <= box.width() && s.height() <= box.height()))
            return s;
        // The title has taken all the room; an empty size makes paintEvent() leave the icon out.
        if (box.width() <= 0 || box.height() <= 0)
            return QSizeF();
        return s.scaled(box, Qt::KeepAspectRatio);
    };
    auto alignedX = [&](qreal width) {
        if (m_alignment & Qt::AlignLeft)
            return area.left();
        if (m_alignment & Qt::AlignRight)
            return area.right() + 1 - width;
        return area.left() + (area.width() - width) / 2;
    };

    Geometry g;
    switch (m_layout) {
    case Layout::ImageAboveTitle: {
        const qreal gap = (imageSize.isEmpty() || titleSize.isEmpty()) ? 0 : m_spacing;
        // The title keeps its height and the icon gets the rest. In a button 60 high with a title
        // 18 high and a gap of 8, an icon may be 34 high; one 20 high makes a total of 46, so it
        // starts at 7 and the title at 35.
        imageSize = fitInto(imageSize, QSizeF(area.width(), area.height() - titleSize.height() - gap));
        const qreal total = imageSize.height() + gap + titleSize.height();
        const qreal top = area.top() + (area.height() - total) / 2;
        g.image = QRectF(QPointF(alignedX(imageSize.width()), top), imageSize);
        g.title = QRectF(alignedX(titleSize.width()), top + imageSize.height() + gap, titleSize.width(),
                         titleSize.height());
        break;
    }
    case Layout::ImageOnly:
        imageSize = fitInto(imageSize, area.size());
        g.image = QRectF(QPointF(alignedX(imageSize.width()), area.top() + (area.height() - imageSize.height()) / 2),
                         imageSize);
        break;
    case Layout::TitleOnly: {
        imageSize = fitInto(imageSize, QSizeF(area.width() - titleSize.width(), area.height()));
        // Icon and title are aligned as one block, without m_spacing between them: 20 and 60 wide,
        // centred in 100, they start at 10 and 30.
        const qreal left = alignedX(imageSize.width() + titleSize.width());
        g.image = QRectF(QPointF(left, area.top() + (area.height() - imageSize.height()) / 2), imageSize);
        g.title = QRectF(left + imageSize.width(), area.top() + (area.height() - titleSize.height()) / 2,
                         titleSize.width(), titleSize.height());
        break;
    }
    }
    // Comes after the placement, so the offset moves the title alone and leaves the icon where it
    // was.
    g.title.translate(m_titleOffset);
    return g;
}

QRectF UIButton::imageRect() const { return contentGeometry().image; }
QRectF UIButton::titleRect() const { return contentGeometry().title; }

QSize UIButton::sizeHint() const
{
    // A background without caps would be distorted at another size, so its size wins over title
    // and icon.
    if (!m_bg.isNull() && !m_bg.isStretchable())
        return m_bg.size();
    const QFontMetricsF fm(m_font);
    const QSizeF title = text().isEmpty() ? QSizeF() : QSizeF(fm.horizontalAdvance(text()), fm.height());
    const QSizeF img = image().isNull() ? QSizeF() : QSizeF(image().size());
    QSizeF s;
    switch (m_layout) {
    case Layout::ImageAboveTitle:
        s = QSizeF(qMax(title.width(), img.width()), title.height() + img.height() + m_spacing);
        break;
    case Layout::ImageOnly: s = img; break;
    case Layout::TitleOnly: s = QSizeF(title.width() + img.width(), qMax(title.height(), img.height())); break;
    }
    // A stretchable background sets a minimum here, and 1x1 keeps the hint from being empty.
    return s.toSize().expandedTo(m_bg.size()).expandedTo(QSize(1, 1));
}

void UIButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const State state = currentState();
    const UIImage bg = backgroundImage(state);
    if (!bg.isNull())
        bg.drawInRect(p, rect());
    const Geometry g = contentGeometry();
    const UIImage img = image(state);
    if (!img.isNull() && !g.image.isEmpty())
        img.drawInRect(p, g.image);
    if (m_layout == Layout::ImageOnly || text().isEmpty())
        return;
    p.setFont(m_font);
    // The title never wraps; a rect wider than the text keeps it centred.
    const QRectF titleBox = g.title.adjusted(-1, 0, 1, 0);
    // Drawn first so that the title covers it; without an offset it would lie hidden under the
    // title.
    if (m_shadowColor.isValid() && !m_shadowOffset.isNull()) {
        p.setPen(m_shadowColor);
        p.drawText(titleBox.translated(m_shadowOffset), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    p.setPen(titleColor(state));
    p.drawText(titleBox, Qt::AlignCenter | Qt::TextSingleLine, text());
}
