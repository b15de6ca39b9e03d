/*
 * Sets a text with embedded views into rows of labels. Each setter stores its value and calls
 * layoutText, which throws away the labels and underlines of the last layout and builds new ones.
 * fittingParts breaks each segment to the width that is left, and layoutText turns the parts into
 * labels and puts the embedded views between segments. m_made holds what a layout created;
 * m_formatViews holds the caller's views, which are moved but not rebuilt.
 */
#include "widgets/zqtextformatview.h"

#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

using namespace Qt::StringLiterals;

ZQTextFormatView::ZQTextFormatView(const QRect& frame, QWidget* parent) : UIScrollView(parent)
{
    setObjectName(u"ZQTextFormatView"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
    setContentSize(frame.size());
}

void ZQTextFormatView::setFormatText(const QString& text)
{
    m_formatText = text;
    layoutText();
}

void ZQTextFormatView::setFont(const QFont& font)
{
    m_font = font;
    m_fontSet = true;
    layoutText();
}

QFont ZQTextFormatView::font() const
{
    return m_fontSet ? m_font : UIFont::systemFontOfSize(16);
}

void ZQTextFormatView::setTextColor(const QColor& color)
{
    m_textColor = color;
    m_colorSet = true;
    layoutText();
}

QColor ZQTextFormatView::textColor() const
{
    return m_colorSet ? m_textColor : QColor(Qt::white);
}

// Null entries are dropped here, so the views after them move up to earlier markers.
void ZQTextFormatView::setFormatViews(const QList<QWidget*>& views)
{
    m_formatViews.clear();
    for (QWidget* v : views) {
        if (!v)
            continue;
        v->setParent(contentView());
        m_formatViews.append(v);
    }
    layoutText();
}

QList<QWidget*> ZQTextFormatView::formatViews() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& v : m_formatViews)
        if (v)
            out.append(v);
    return out;
}

QList<QLabel*> ZQTextFormatView::segmentLabels() const
{
    QList<QLabel*> out;
    // m_made also holds the underlines, which are plain widgets; the cast leaves them out. A
    // segment broken over rows gives one label for each part.
    for (const QPointer<QWidget>& w : m_made)
        if (auto* label = qobject_cast<QLabel*>(w.data()))
            out.append(label);
    return out;
}

// Each part after the first belongs to a new row. With a width of 100, x at 60 and five characters
// of 16, two fit (92) and three go below; if the third is a closing mark, the split is one and
// four. An empty segment gives no parts.
QStringList ZQTextFormatView::fittingParts(const QString& segment, qreal x) const
{
    const QFontMetricsF metrics(font());
    const qreal room = width();
    QStringList parts;
    QString rest = segment;
    qreal at = x;
    while (!rest.isEmpty()) {
        // With no width to fit into, the text stays whole instead of falling into rows of one
        // character.
        if (at + metrics.horizontalAdvance(rest) <= room || room <= 0) {
            parts << rest;
            break;
        }
        qsizetype n = rest.size() - 1;
        while (n > 0 && at + metrics.horizontalAdvance(rest.left(n)) > room)
            --n;
        // A row that cannot take even one character starts afresh below,
        // unless it is a fresh row already.
        if (n == 0 && at == 0)
            n = 1;
        // Closing punctuation does not start a row: the character before it
        // goes down with it.
        static const QString closing = u"。，、；：？！）」』”’"_s;
        // n is at most the size less 1 here, so at(n) exists; n > 1 leaves at least one character
        // in the row.
        if (n > 1 && closing.contains(rest.at(n)))
            --n;
        parts << rest.left(n);
        rest = rest.mid(n);
        at = 0;
    }
    return parts;
}

void ZQTextFormatView::layoutText()
{
    // An underline is a child of its button and may have gone with it; the QPointer is null then
    // and the delete does nothing.
    for (const QPointer<QWidget>& w : m_made)
        delete w.data();
    m_made.clear();

    const QFont f = font();
    const QColor colour = textColor();
    const QFontMetricsF metrics(f);
    const QString style = u"color: %1; background: transparent;"_s.arg(colour.name(QColor::HexArgb));
    auto measure = [&](const QString& text) { return int(std::ceil(metrics.horizontalAdvance(text))); };

    int viewIndex = 0;
    int row = 0;
    const QStringList lines = m_formatText.split(u'\n');
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        qreal x = 0;
        const QStringList segments = lines.at(lineIndex).split(u"$$$"_s);
        for (qsizetype s = 0; s < segments.size(); ++s) {
            const QStringList parts = fittingParts(segments.at(s), x);
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0) {
                    ++row;
                    x = 0;
                }
                auto* label = new QLabel(parts.at(p), contentView());
                label->setObjectName(u"formatLabel_%1_%2"_s.arg(lineIndex).arg(s));
                label->setFont(f);
                label->setStyleSheet(style);
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                const int w = measure(parts.at(p));
                label->setGeometry(int(x), row * kLineHeight, w, kLineHeight);
                label->show();
                m_made.append(label);
                // Widths are rounded up and followed by a gap of 1: a text of 9.4 takes 10, and
                // what follows starts at 11.
                x += w + 1;
            }
            // No marker follows the last segment of a line. viewIndex runs on over all lines, and
            // markers left over when the views run out leave no gap.
            if (s + 1 == segments.size() || viewIndex >= m_formatViews.size())
                continue;
            QWidget* view = m_formatViews.at(viewIndex++);
            // A view deleted since it was set still uses up its marker, so the later views keep
            // their places.
            if (!view)
                continue;
            // A view with a text is made as wide as that text in the notice's font; one without
            // keeps its own width.
            int w = view->width();
            auto* button = qobject_cast<UIButton*>(view);
            if (auto* label = qobject_cast<QLabel*>(view); label && !label->text().isEmpty())
                w = measure(label->text());
            else if (button && !button->title().isEmpty())
                w = measure(button->title());
            else if (auto* other = qobject_cast<QAbstractButton*>(view); other && !other->text().isEmpty())
                w = measure(other->text());
            view->setGeometry(int(x), row * kLineHeight, w, kLineHeight);
            view->show();
            if (qobject_cast<QAbstractButton*>(view)) {
                auto* line = new QWidget(view);
                line->setObjectName(u"underline"_s);
                line->setAttribute(Qt::WA_TransparentForMouseEvents);
                line->setAutoFillBackground(true);
                QPalette pal = line->palette();
                pal.setColor(QPalette::Window, colour);
                line->setPalette(pal);
                line->setGeometry(0, kUnderlineY, w, 1);
                line->show();
                // Listed so that the next layout removes it; otherwise each layout would add
                // another line to the button.
                m_made.append(line);
            }
            x += w + 1;
        }
        // An empty line makes no label but still takes a row.
        ++row;
    }
    m_textHeight = row * kLineHeight;
    setContentSize(QSize(width(), std::max(height(), m_textHeight)));
}
