#include "widgets/htmltextview.h"

#include <QScroller>

HtmlTextView::HtmlTextView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dragged like a phone page; no desktop scroll bar takes room from the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // A finger (or the mouse) drags the text like a phone's page.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
}

void HtmlTextView::loadHTMLString(const QString& html)
{
    clear();
    setHtml(html);
}

QVariant HtmlTextView::loadResource(int, const QUrl&)
{
    return {};
}
