/*
 * Slides a bar and a wheel in and out by animating the position of their common parent,
 * m_pMainView, inside a layer that stays put while the slide runs. m_shown records the wanted
 * state, and the animation's end handler acts on it: it arms the dismiss area after a slide in,
 * and moves the layer below its parent after a slide out. A subclass hands over its wheel with
 * setWheel and hears of the decision through confirmed() or cancelled().
 */
#include "widgets/zqpickerbase.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "widgets/zqtoolbar.h"

using namespace Qt::StringLiterals;

ZQPickerBase::ZQPickerBase(QWidget* parent)
    : QWidget(parent),
      m_pMainView(new QWidget(this)),
      m_pDismissArea(new UIButton(m_pMainView)),
      m_pToolbar(new ZQToolbar(nullptr, m_pMainView))
{
    const int h = frameHeight();
    setGeometry(0, 0, PhoneScreen::kWidth, h);
    m_pMainView->setObjectName(u"pickerMainView"_s);
    m_pMainView->setGeometry(0, h, PhoneScreen::kWidth, h);
    m_pDismissArea->setObjectName(u"pickerDismissArea"_s);
    m_pDismissArea->setGeometry(0, 0, PhoneScreen::kWidth, h);
    m_pDismissArea->setEnabled(false);
    m_pToolbar->setObjectName(u"pickerToolbar"_s);
    m_pToolbar->setConfirmButtonSize(QSize(60, 30));
    // In a frame 460 high the bar starts at 156 and the wheel, in setWheel, at 200.
    m_pToolbar->move(0, h - kToolbarTopFromBottom);

    m_slide.setTargetObject(m_pMainView);
    m_slide.setPropertyName("pos");
    m_slide.setDuration(kAnimationMs);
    connect(&m_slide, &QPropertyAnimation::finished, this, [this] {
        if (m_shown) {
            m_pDismissArea->setEnabled(true);
        } else {
            m_pDismissArea->setEnabled(false);
            // Out of sight, and out of the way of the screen's touches.
            if (parentWidget())
                move(0, parentWidget()->height());
        }
    });
    connect(m_pToolbar, &ZQToolbar::cancelTapped, this, [this] {
        // Hiding comes first, so that a callback which shows the picker again is not undone.
        hidePicker();
        cancelled();
    });
    connect(m_pToolbar, &ZQToolbar::confirmTapped, this, [this] {
        hidePicker();
        confirmed();
    });
    connect(m_pDismissArea, &UIButton::tapped, this, &ZQPickerBase::hidePicker);
    // Nothing of the picker covers the screen before it is first shown.
    QWidget::setVisible(false);
}

int ZQPickerBase::frameHeight() const
{
    return PhoneScreen::applicationFrame().height();
}

void ZQPickerBase::setWheel(QWidget* wheel)
{
    m_pWheel = wheel;
    wheel->setParent(m_pMainView);
    // The wheel keeps its own height, so it must be sized before it is handed over.
    wheel->setGeometry(0, frameHeight() - kWheelTopFromBottom, PhoneScreen::kWidth, wheel->height());
    // setParent() hides a widget, so it has to be shown again.
    wheel->show();
}

void ZQPickerBase::showInView(QWidget* view)
{
    if (!view)
        return;
    if (parentWidget() != view)
        setParent(view);
    // A picker shown again after hiding comes back into the view first.
    move(0, 0);
    QWidget::setVisible(true);
    raise();
    m_shown = true;
    m_pDismissArea->setEnabled(false);
    m_slide.stop();
    m_slide.setStartValue(QPoint(0, frameHeight()));
    m_slide.setEndValue(QPoint(0, 0));
    m_slide.start();
}

void ZQPickerBase::hidePicker()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_slide.stop();
    // From where the view is now, so that a slide in cut short turns back without a jump.
    m_slide.setStartValue(m_pMainView->pos());
    m_slide.setEndValue(QPoint(0, frameHeight()));
    m_slide.start();
}
