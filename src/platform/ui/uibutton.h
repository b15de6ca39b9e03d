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

    explicit UIButton(QWidget* parent = nullptr);

    void setBackgroundImage(const UIImage& normal, const UIImage& highlighted = {});
    void setSelectedBackgroundImage(const UIImage& image);
    void setDisabledBackgroundImage(const UIImage& image);
    void setImage(const UIImage& image);   // the icon
    void setTitle(const QString& title) { setText(title); }
    QString title() const { return text(); }
    void setTitleColor(const QColor& c);
    void setTitleShadowColor(const QColor& c);
    void setTitleShadowOffset(const QPointF& offset);
    void setTitleFont(const QFont& f);
    void setTitleOffset(const QPointF& offset);   // title moved inside the button
    void setLayout(Layout layout, int spacing = 8);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UIImage m_bg, m_bgHighlighted, m_bgSelected, m_bgDisabled, m_image;
    QColor m_titleColor = Qt::black;
    QColor m_shadowColor;
    QPointF m_shadowOffset;
    QPointF m_titleOffset;
    QFont m_font;
    Layout m_layout = Layout::TitleOnly;
    int m_spacing = 8;
    int m_tag = 0;
};
