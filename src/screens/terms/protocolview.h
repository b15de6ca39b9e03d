#pragma once

#include "widgets/delegatepointer.h"

#include <QWidget>

class HtmlTextView;
class ProtocolViewDelegate;

// The terms page: one web view as large as the view, on a clear background.
class ProtocolView : public QWidget
{
    Q_OBJECT
public:
    explicit ProtocolView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(ProtocolViewDelegate* delegate);
    HtmlTextView* webView() const { return m_pWebView; }
    // Shows the page's HTML, reporting start and finish to the delegate.
    void loadHTMLString(const QString& html);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    HtmlTextView* m_pWebView;
    DelegatePointer<ProtocolViewDelegate> m_pDelegate;
};
