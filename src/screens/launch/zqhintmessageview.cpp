/*
 * Builds and runs a notice dialog that closes by tap or by countdown. handlePopHintMegData turns
 * the configuration tree into HTML, the constructor creates the controls, and a zero-delay timer
 * then shows the dialog and starts the one-second timer. A tap and the last tick both end in
 * buttonPressed, so the delegate sees the same index either way. layoutAlert computes m_box, which
 * paintEvent draws, so the controls and the painted box share one origin. Once the dialog is
 * dismissing, neither the delayed show nor a tick does anything.
 */
#include "screens/launch/zqhintmessageview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimage.h"
#include "widgets/htmltextview.h"
#include "widgets/imagescale.h"

#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBoxSize = 320;
constexpr int kWebX = 10;
constexpr int kWebY = 40;
constexpr int kWebWidth = 300;
constexpr int kWebHeight = 216;
constexpr int kHintButtonWidth = 150;
constexpr int kHintButtonHeight = 44;
constexpr int kHintButtonGap = 5;
constexpr int kCountdownX = 265;
constexpr int kCountdownWidth = 40;
constexpr int kCountdownHeight = 20;
const QColor kCountdownColor(132, 68, 0);

// A missing path and a node that is not text both give an empty string, which lets the callers
// test for one case when they choose a default.
QString textAt(const Node& config, const QString& path)
{
    const Node n = config.getObjectByKey(path);
    return n.isText() ? n.toText() : QString();
}

// Qt's renderer floats only pictures and tables: the notice's right-floated
// signature lines are shown right-aligned instead, as they are meant.
QString forRendering(QString html)
{
    // The match is on exact text, and the two spellings differ by one space after "style=".
    // handlePopHintMegData writes both, one for the name and one for the date, so a change to its
    // markup has to be repeated here.
    html.replace(u"<div style= 'float:right;'>"_s, u"<div align='right'>"_s);
    html.replace(u"<div style='float:right;'>"_s, u"<div align='right'>"_s);
    return html;
}
} // namespace

ZQHintMessageView::ZQHintMessageView(const QString& firstButton, const QString& message,
                                     ZQAlertViewDelegate* delegate)
    : ZQAlertView(OwnContent{}, delegate), m_firstString(firstButton)
{
    setObjectName(u"hintMessageView"_s);

    m_pTitleLabel = new QLabel(u"公告"_s, this);
    m_pTitleLabel->setObjectName(u"hintTitle"_s);
    m_pTitleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    QPalette titlePalette = m_pTitleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    m_pTitleLabel->setPalette(titlePalette);

    m_pWebView = new HtmlTextView(this);
    m_pWebView->setObjectName(u"hintWebView"_s);
    m_pWebView->setFont(UIFont::systemFontOfSize(14));
    // The message is adapted only for display, so the HTML built by handlePopHintMegData keeps its
    // original float markup.
    m_pWebView->loadHTMLString(forRendering(message));

    m_pButton = new UIButton(this);
    m_pButton->setObjectName(u"hintButton"_s);
    m_pButton->setBackgroundImage(UIImage::imageNamed(u"common_btn_alertViewBtn.png"_s));
    m_pButton->setTitle(firstButton);
    m_pButton->setTitleColor(Qt::black);
    m_pButton->setTitleFont(UIFont::boldSystemFontOfSize(16));
    connect(m_pButton, &UIButton::tapped, this, &ZQHintMessageView::buttonPressed);

    m_pCountdownLabel = new QLabel(countdownTextFor(kCountdownSeconds), this);
    m_pCountdownLabel->setObjectName(u"hintCountdown"_s);
    m_pCountdownLabel->setFont(UIFont::systemFontOfSize(16));
    m_pCountdownLabel->setAlignment(Qt::AlignCenter);
    QPalette countPalette = m_pCountdownLabel->palette();
    countPalette.setColor(QPalette::WindowText, kCountdownColor);
    m_pCountdownLabel->setPalette(countPalette);

    // Only the interval is set here. Counting starts after show, so time spent before the dialog
    // appears is not taken from the reader.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ZQHintMessageView::countdownTick);

    // The rich text is laid out on creation: show once the event loop runs.
    QTimer::singleShot(0, this, [this] {
        // The view is the context object of the delayed call, so Qt drops the call if the view is
        // deleted first. This check covers the remaining case, a view that still exists but is
        // already closing.
        if (isDismissing())
            return;
        show();
        m_timer.start();
    });
}

ZQHintMessageView::~ZQHintMessageView()
{
    m_timer.stop();
}

// Builds the greeting, the indented paragraphs and the signature in that order. Title and footer
// name have defaults; a missing date just leaves its line empty.
QString ZQHintMessageView::handlePopHintMegData(const Node& config)
{
    QString title = textAt(config, u"Application/NoticeViewer/title"_s);
    if (title.isEmpty())
        title = u"尊敬的Norvane银行客户："_s;
    QString html = u"<font color='#ff6600'>%1</font><br>"_s.arg(title);

    const Node contents = config.getObjectByKey(u"Application/NoticeViewer/contentList"_s);
    if (contents.isMap()) {
        // Sorted keys give the paragraphs a fixed order, so the keys in the configuration decide
        // where a paragraph appears.
        for (const QString& key : contents.allSortedKeys()) {
            const Node paragraph = contents.value(key);
            for (const QString& inner : paragraph.keys()) {
                const Node value = paragraph.value(inner);
                // Entries that are empty or not text are skipped, so they leave no blank indented
                // line.
                if (value.isText() && !value.toText().isEmpty())
                    html += u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%1<br>"_s.arg(value.toText());
            }
        }
    }

    QString footerName = textAt(config, u"Application/NoticeViewer/footerName"_s);
    if (footerName.isEmpty())
        footerName = u"Norvane银行股份有限公司"_s;
    const QString footerDate = textAt(config, u"Application/NoticeViewer/footerDate"_s);
    html += u"<br><div style='width:100%'>"_s;
    // Both values go into one arg call, which replaces the two markers in a single pass. With
    // chained calls, a "%2" inside the footer name would be taken for the date's place.
    html += u"<div style= 'float:right;'>%1</div><br><div style='float:right;'>%2</div></div>"_s.arg(footerName,
                                                                                                   footerDate);
    return html;
}

QString ZQHintMessageView::countdownTextFor(int count)
{
    // Pads to two digits: 10 gives "10秒" and 9 gives "09秒".
    return count > 9 ? u"%1秒"_s.arg(count) : u"0%1秒"_s.arg(count);
}

QString ZQHintMessageView::countdownText() const
{
    return m_pCountdownLabel->text();
}

// The count starts at 30 and drops before it is tested. Ticks 1 to 29 show 29 down to 1, and tick
// 30 reaches 0 and presses the button, so "00秒" is not displayed.
void ZQHintMessageView::countdownTick()
{
    if (isDismissing())
        return;
    --m_nCount;
    if (m_nCount < 1) {
        buttonPressed();
        return;
    }
    m_pCountdownLabel->setText(countdownTextFor(m_nCount));
}

void ZQHintMessageView::buttonPressed()
{
    // Stopped before the press is reported, so no further tick can press a second time while the
    // dialog closes.
    m_timer.stop();
    pressed(0);
}

// Centres the square box on the host, or on the phone screen when there is no parent, and places
// each control relative to its corner. Measured from the box top, the text ends at 256, the button
// spans 261 to 305 and the countdown starts at 261 + 12 + 3 = 276. The button ends at x = 235,
// which keeps it clear of the countdown at 265.
void ZQHintMessageView::layoutAlert()
{
    const QWidget* host = parentWidget();
    const int screenHeight = host ? host->height() : PhoneScreen::height();
    resize(PhoneScreen::kWidth, screenHeight);
    m_box = QRect((PhoneScreen::kWidth - kBoxSize) / 2, (screenHeight - kBoxSize) / 2, kBoxSize, kBoxSize);
    const QPoint o = m_box.topLeft();
    m_pTitleLabel->setGeometry(o.x(), o.y() + 15, kBoxSize, 25);
    m_pWebView->setGeometry(o.x() + kWebX, o.y() + kWebY, kWebWidth, kWebHeight);
    const int buttonTop = o.y() + kWebY + kWebHeight + kHintButtonGap;
    m_pButton->setGeometry(o.x() + (kBoxSize - kHintButtonWidth) / 2, buttonTop, kHintButtonWidth, kHintButtonHeight);
    const int labelTop = buttonTop + (kHintButtonHeight - kCountdownHeight) / 2 + 3;
    m_pCountdownLabel->setGeometry(o.x() + kCountdownX, labelTop, kCountdownWidth, kCountdownHeight);
}

void ZQHintMessageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The view is as large as the host, so this dims everything around the box as well.
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    const UIImage bg = imageScaleNamed(u"common_img_alertViewBG.png"_s, QMarginsF(100, 75, 100, 75));
    if (!bg.isNull()) {
        bg.drawInRect(p, m_box);
        return;
    }
    // Without the picture a plain light box is drawn, so the black title and button text stay
    // readable.
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(m_box);
}
