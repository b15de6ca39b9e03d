/*
 * Lays a see-through overlay on a view, with a dark box holding a text and, for the loading type,
 * a spinner. The static showInView forms create an overlay that deletes itself; they and the
 * instance forms all end in present, which places it, lays out the box and fades it in. With
 * auto-hide, a timer drives autoHideTick until that calls hide. hide only starts the fade-out; the
 * handler connected to the fade's finished signal does the real hiding and, where wanted, the
 * deletion.
 */
#include "widgets/zqprogressview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/phonewindow.h"
#include "platform/ui/uifont.h"
#include "widgets/overlayinput.h"
#include "widgets/zqactivityindicator.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kStandardBoxWidth = 180;
constexpr int kStandardBoxX = 70;
constexpr int kMaxStandardTextWidth = 140;
constexpr int kTextMargin = 20;
constexpr int kScreenMargin = 20;   // the widest box is the screen's width less this
constexpr int kSpinnerSize = 20;
constexpr int kSpinnerTop = 13;
// The tick count is a whole number, so it passes 1.8 when it is 2. present makes the first tick at
// once (count 0), the next comes after one second (1) and the third after two (2), which hides.
constexpr double kHideAtTick = 1.8;

QFont contentFont()
{
    return UIFont::systemFontOfSize(15);
}
} // namespace

ZQProgressView::ZQProgressView(QWidget* parent)
    : QWidget(parent),
      m_pBox(new QWidget(this)),
      m_pSpinner(new ZQActivityIndicator(m_pBox)),
      m_pContentLabel(new QLabel(m_pBox))
{
    setObjectName(u"progressView"_s);
    m_pBox->setObjectName(u"progressBox"_s);
    m_pSpinner->setObjectName(u"progressSpinner"_s);
    m_pContentLabel->setObjectName(u"progressText"_s);
    // The box is measured for the literal text.
    m_pContentLabel->setTextFormat(Qt::PlainText);
    m_pContentLabel->setFont(contentFont());
    m_pContentLabel->setAlignment(Qt::AlignCenter);
    QPalette pal = m_pContentLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_pContentLabel->setPalette(pal);
    m_pSpinner->hide();

    m_pFade = new WidgetFade(this, kFadeMs);
    // Runs at the end of a fade-in too; m_bHiding is false then and nothing is done. QWidget::hide
    // is named in full because this class's own hide would start another fade.
    connect(m_pFade, &WidgetFade::finished, this, [this] {
        if (!m_bHiding)
            return;
        m_bHiding = false;
        m_timer.stop();
        m_pSpinner->stopAnimating();
        QWidget::hide();
        if (m_bDeleteWhenHidden)
            deleteLater();
    });

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ZQProgressView::autoHideTick);
    // Hidden explicitly, since a child that is not would appear along with its parent, before
    // present has laid it out.
    QWidget::setVisible(false);
}

ZQProgressView::~ZQProgressView() = default;

ZQProgressView* ZQProgressView::showInView(QWidget* view, const QString& content)
{
    return showInView(view, content, TextOnly, nullptr, true);
}

ZQProgressView* ZQProgressView::showInView(QWidget* view, const QString& content, ZQProgressViewDelegate* delegate)
{
    return showInView(view, content, TextOnly, delegate, true);
}

ZQProgressView* ZQProgressView::showInView(QWidget* view, const QString& content, int type)
{
    return showInView(view, content, type, nullptr, type == TextOnly);
}

ZQProgressView* ZQProgressView::showInView(QWidget* view, const QString& content, int type,
                                           ZQProgressViewDelegate* delegate)
{
    return showInView(view, content, type, delegate, type == TextOnly);
}

// Gives null for a null view, so callers must check before using the result. An overlay built with
// the constructor keeps m_bDeleteWhenHidden false, survives its fade-out and can be shown again.
ZQProgressView* ZQProgressView::showInView(QWidget* view, const QString& content, int type,
                                           ZQProgressViewDelegate* delegate, bool autoHide)
{
    if (!view)
        return nullptr;
    auto* overlay = new ZQProgressView(view);
    overlay->m_bDeleteWhenHidden = true;
    overlay->show(view, content, type, delegate, autoHide);
    return overlay;
}

void ZQProgressView::hideForView(QWidget* view)
{
    if (!view)
        return;
    const auto overlays = view->findChildren<ZQProgressView*>(QString(), Qt::FindDirectChildrenOnly);
    for (ZQProgressView* overlay : overlays)
        overlay->hide();
}

void ZQProgressView::show(QWidget* view, const QString& content, int type)
{
    show(view, content, type, nullptr, true);
}

// The fields are set first because present measures the box from the type and the text.
void ZQProgressView::show(QWidget* view, const QString& content, int type, ZQProgressViewDelegate* delegate,
                          bool autoHide)
{
    m_nCurrentProgressType = type;
    m_contentString = content;
    m_delegate = delegate;
    present(view, autoHide);
}

void ZQProgressView::showInView(QWidget* view)
{
    present(view, m_nCurrentProgressType == TextOnly);
}

// Without a parent, present returns at once and nothing is shown.
void ZQProgressView::show()
{
    present(parentWidget(), m_nCurrentProgressType == TextOnly);
}

void ZQProgressView::present(QWidget* view, bool autoHide)
{
    if (!view)
        return;
    if (parentWidget() != view)
        setParent(view);
    // An overlay caught in its fade-out is brought back: with m_bHiding cleared before the fade is
    // stopped, the finished handler can no longer hide or delete it.
    m_bHiding = false;
    m_pFade->stop();
    setGeometry(0, 0, PhoneScreen::kWidth, PhoneScreen::height());
    layoutBox();
    QWidget::setVisible(true);
    raise();
    m_pFade->start(0.0, 1.0);
    // A countdown left from an earlier show must not cut this one short; with auto-hide the full
    // time starts again.
    m_timer.stop();
    if (autoHide) {
        m_nTickCount = 0;
        m_timer.start();
        autoHideTick();
    }
}

void ZQProgressView::autoHideTick()
{
    if (m_nTickCount >= kHideAtTick) {
        m_timer.stop();
        hide();
    }
    ++m_nTickCount;
}

void ZQProgressView::hide()
{
    // isHidden, not isVisible: a view covered by another screen is hidden
    // with its overlays, which must still go when told to.
    if (m_bHiding || isHidden())
        return;
    m_bHiding = true;
    m_timer.stop();
    // Starts from the current opacity, so a hide in the middle of the fade-in goes from, say, 0.4
    // to 0 without a jump. The delegate comes last, with the state already set, so showing the
    // overlay again from the callback undoes the hide.
    m_pFade->start(alpha(), 0.0);
    if (ZQProgressViewDelegate* d = m_delegate.get())
        d->ZQProgressViewDismiss(this);
}

// From another thread the call is queued to the overlay's own thread and enters here again; it is
// dropped if the overlay is destroyed first. Auto-hide is not decided anew: a countdown that is
// running goes on after the type changes.
void ZQProgressView::setProgressType(int type)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, type] { setProgressType(type); }, Qt::QueuedConnection);
        return;
    }
    m_nCurrentProgressType = type;
    layoutBox();
}

void ZQProgressView::setContentString(const QString& content)
{
    if (QThread::currentThread() != thread()) {
        // The lambda holds its own copy of the text. contentString returns the old text until the
        // queued call has run.
        QMetaObject::invokeMethod(this, [this, content] { setContentString(content); }, Qt::QueuedConnection);
        return;
    }
    m_contentString = content;
    layoutBox();
}

// The height whose bottom edge the box is placed from: the full screen for an overlay on the key
// window or its screen, else the application frame less the navigation bar.
int ZQProgressView::usableHeight() const
{
    const QWidget* view = parentWidget();
    const PhoneWindow* window = PhoneWindow::keyWindow();
    // A screen's view that is not placed yet (viewDidLoad) is still a screen's view.
    const bool inWindow = view && window && (view == window->screen() || view == window);
    return inWindow ? PhoneScreen::height() : PhoneScreen::applicationFrame().height() - PhoneScreen::kNavigationBarHeight;
}

QRect ZQProgressView::boxFrame() const
{
    return m_pBox->geometry();
}

// Chooses between the standard box for texts up to 140 wide, a box fitted to the text, and the
// widest box with wrapped text. A loading text 200 wide needs 200 + 20 + 20 = 240, if the widest
// box allows that.
void ZQProgressView::layoutBox()
{
    const QFontMetricsF metrics(contentFont());
    const int textWidth = qCeil(metrics.horizontalAdvance(m_contentString));
    const bool loading = m_nCurrentProgressType == Loading;
    const int spinner = loading ? kSpinnerSize : 0;
    const int widestBox = PhoneScreen::kWidth - kScreenMargin;
    int boxWidth = kStandardBoxWidth;
    int boxX = kStandardBoxX;
    int boxHeight = kBoxHeight;
    int textArea = textWidth;
    // Past the screen's width less the margin the text wraps inside a box of
    // that width, which grows downwards by the extra lines.
    const bool wraps = textWidth + kTextMargin + spinner > widestBox;
    if (wraps) {
        boxWidth = widestBox;
        textArea = boxWidth - kTextMargin - spinner;
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, textArea, 1e6), Qt::TextWordWrap | Qt::AlignHCenter,
                                                    m_contentString);
        boxHeight = qMax(kBoxHeight, qCeil(wrapped.height()) + kBoxHeight - qCeil(metrics.height()));
        boxX = (PhoneScreen::kWidth - boxWidth) / 2;
    } else if (textWidth > kMaxStandardTextWidth) {
        boxWidth = textWidth + kTextMargin + spinner;
        boxX = (PhoneScreen::kWidth - boxWidth) / 2;
    }
    // A very long text moves the box up rather than below the screen.
    const int usable = usableHeight();
    // Up to a height of 133 the box keeps its top 153 above the usable bottom. A taller one keeps
    // 20 free below it and grows upwards, until its top stops at 0.
    const int top = qMax(0, qMin(usable - kBoxTopAboveBottom, usable - kScreenMargin - boxHeight));
    m_pBox->setGeometry(boxX, top, boxWidth, boxHeight);
    m_pContentLabel->setWordWrap(wraps);
    m_pContentLabel->setText(m_contentString);
    if (loading) {
        // Spinner and text are centred as one group: in a box of 240 with a text of 200, the group
        // is 220 and starts at 10. In a taller box the spinner moves down by half the extra
        // height, to stay level with the middle.
        const int group = kSpinnerSize + textArea;
        const int left = (boxWidth - group) / 2;
        m_pSpinner->setGeometry(left, kSpinnerTop + (boxHeight - kBoxHeight) / 2, kSpinnerSize, kSpinnerSize);
        m_pContentLabel->setGeometry(left + kSpinnerSize, 0, textArea, boxHeight);
        m_pSpinner->show();
        m_pSpinner->startAnimating();
    } else {
        m_pSpinner->stopAnimating();
        m_pSpinner->hide();
        if (wraps)
            m_pContentLabel->setGeometry(kTextMargin / 2, 0, textArea, boxHeight);
        else
            m_pContentLabel->setGeometry(0, 0, boxWidth, boxHeight);
    }
    // The overlay itself paints the dark box from m_pBox's geometry, so it must be repainted
    // whenever that child moves.
    update();
}

void ZQProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(m_pBox->geometry()), 10, 10);
    p.fillPath(path, QColor(0, 0, 0, 204));
}

// Accepting the event and returning true ends it here; an ignored one would be passed on to the
// parent view.
bool ZQProgressView::event(QEvent* event)
{
    if (OverlayInput::isPointerOrTouch(event->type())) {
        // The screen below is not usable while the overlay is there.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
