#pragma once

#include <QTextBrowser>

// The phone's web view for HTML text from the bank (the terms page, launch
// notices), on Qt's rich-text renderer: a clear background, scrolled by
// dragging, and inert: nothing in the text is run, fetched or followed
// (scripts are not rich text; pictures and style sheets are never loaded;
// links lead nowhere).
class HtmlTextView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlTextView(QWidget* parent = nullptr);

    // Shows html as rendered text, without a base address.
    void loadHTMLString(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
