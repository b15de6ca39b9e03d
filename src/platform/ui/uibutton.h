#pragma once

#include "platform/ui/uiimage.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A phone-style button: a background picture per state, an optional picture
// (icon), a title with colour and shadow. tapped() fires on a release
// inside, like "touch up inside".
class UIButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Layout { TitleOnly, ImageAboveTitle, ImageOnly };
    enum class State { Normal, Highlighted, Selected, Disabled };

    explicit UIButton(QWidget* parent = nullptr);

    // A state without its own picture or colour uses the normal one.
    void setBackgroundImage(const UIImage& normal, const UIImage& highlighted = {});
    void setSelectedBackgroundImage(const UIImage& image);
    void setDisabledBackgroundImage(const UIImage& image);
    void setImage(const UIImage& image, State state = State::Normal);   // the icon
    UIImage image(State state = State::Normal) const;
    UIImage backgroundImage(State state = State::Normal) const;
    void setTitle(const QString& title) { setText(title); }
    QString title() const { return text(); }
    void setTitleColor(const QColor& c, State state = State::Normal);
    QColor titleColor(State state = State::Normal) const;
    void setTitleShadowColor(const QColor& c);
    void setTitleShadowOffset(const QPointF& offset);
    void setTitleFont(const QFont& f);
    QFont titleFont() const { return m_font; }
    void setTitleOffset(const QPointF& offset);   // title moved inside the button
    // Horizontal placement of the content (title, or image and title).
    void setContentAlignment(Qt::Alignment alignment);
    // TitleOnly puts a picture, if any, left of the title.
    void setLayout(Layout layout, int spacing = 8);
    Layout layout() const { return m_layout; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    // The phone toolkit's selected state: a look, not a toggle on tap.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    State currentState() const;

    // Where the icon and the title are drawn, in the button's points.
    QRectF imageRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Geometry
    {
        QRectF image;
        QRectF title;
    };
    Geometry contentGeometry() const;
    UIImage m_bg, m_bgHighlighted, m_bgSelected, m_bgDisabled;
    UIImage m_image[4];
    QColor m_titleColor[4];
    QColor m_shadowColor;
    QPointF m_shadowOffset;
    QPointF m_titleOffset;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    Layout m_layout = Layout::TitleOnly;
    int m_spacing = 8;
    int m_tag = 0;
    bool m_selected = false;
};
