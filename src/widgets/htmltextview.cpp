#include "widgets/htmltextview.h"

#include <QImage>
#include <QScroller>
#include <QTextDocument>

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

QVariant HtmlTextView::loadResource(int type, const QUrl&)
{
    // Never a null value: for one the document goes on to decode data
    // addresses and to read the name as a local file itself (a picture of the
    // phone's own, or a device that never ends), and for a picture that does
    // not decode the renderer reads the file by its name.
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QVariant(QByteArray());
}
