#pragma once

#include "platform/ui/uiscrollview.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;

// A notice text on a transparent scroll view: lines split at "\n", 21
// points apart, each line's segments split at "$$$" drawn as labels side by
// side, with the next of formatViews (labels, buttons, any view) set in
// between them; buttons are underlined in the text colour. A segment too
// wide for the rest of its line goes on in the row below, so nothing is cut.
class ZQTextFormatView : public UIScrollView
{
    Q_OBJECT
public:
    static constexpr int kLineHeight = 21;
    static constexpr int kUnderlineY = 17;

    explicit ZQTextFormatView(const QRect& frame, QWidget* parent = nullptr);

    void setFormatText(const QString& text);
    QString formatText() const { return m_formatText; }
    // 16-point system font until set.
    void setFont(const QFont& font);
    QFont font() const;
    // White until set.
    void setTextColor(const QColor& color);
    QColor textColor() const;
    // The views to embed, in order; the view takes them over.
    void setFormatViews(const QList<QWidget*>& views);
    QList<QWidget*> formatViews() const;

    // The segment labels made by the last layout, in reading order.
    QList<QLabel*> segmentLabels() const;
    // The height the laid-out text takes.
    int textHeight() const { return m_textHeight; }

private:
    void layoutText();
    // Splits a segment into the parts that fit the rows from x on.
    QStringList fittingParts(const QString& segment, qreal x) const;

    QString m_formatText;
    QFont m_font;
    bool m_fontSet = false;
    QColor m_textColor;
    bool m_colorSet = false;
    QList<QPointer<QWidget>> m_formatViews;
    QList<QPointer<QWidget>> m_made;   // labels and underlines of the last layout
    int m_textHeight = 0;
};
