/*
 * Shows HTML in a web view that fills the widget and follows its size. Loading finishes within the
 * call, so the delegate hears start and finish, in that order, before loadHTMLString returns.
 */
#include "screens/terms/protocolview.h"

#include "platform/ui/uifont.h"
#include "screens/terms/protocolviewdelegate.h"
#include "widgets/htmltextview.h"

using namespace Qt::StringLiterals;

ProtocolView::ProtocolView(const QRect& frame, QWidget* parent) : QWidget(parent), m_pWebView(new HtmlTextView(this))
{
    setObjectName(u"ProtocolView"_s);
    setGeometry(frame);
    m_pWebView->setObjectName(u"protocolWebView"_s);
    m_pWebView->setFont(UIFont::systemFontOfSize(14));
    m_pWebView->setGeometry(rect());
}

void ProtocolView::setDelegate(ProtocolViewDelegate* delegate)
{
    m_pDelegate = delegate;
}

void ProtocolView::loadHTMLString(const QString& html)
{
    if (ProtocolViewDelegate* d = m_pDelegate.get())
        d->ProtocolViewStart(this);
    m_pWebView->loadHTMLString(html);
    // Asked for again, not kept from above: the start call may have changed or destroyed the
    // delegate.
    if (ProtocolViewDelegate* d = m_pDelegate.get())
        d->ProtocolViewFinish(this);
}

void ProtocolView::resizeEvent(QResizeEvent*)
{
    m_pWebView->setGeometry(rect());
}
