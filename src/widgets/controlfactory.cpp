/*
 * Creates labels, buttons and image views and applies just the properties the caller supplied,
 * leaving the control's own defaults otherwise. Both button factories end in the one that takes a
 * shadow offset. Nothing is shown here: a control added to a parent that is already visible needs
 * its own show().
 */
#include "widgets/controlfactory.h"

#include "platform/ui/uibutton.h"
#include "platform/ui/uiimageview.h"

#include <QLabel>

QLabel* newLabelWithText(const QString& text, const QRect& frame, const std::optional<QFont>& font,
                         const std::optional<QColor>& textColor, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Labels show names and texts from the server and from other customers
    // as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Null means not given, whereas an empty string that is not null is still set.
    if (!text.isNull())
        label->setText(text);
    if (font)
        label->setFont(*font);
    if (textColor) {
        // Works on a copy of the palette, so the label's other colours stay as they were.
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, *textColor);
        label->setPalette(pal);
    }
    return label;
}

UIButton* newButtonWithImage(const UIImage& image, const UIImage& highlightedImage, const QRect& frame,
                             const QString& title, const std::optional<QColor>& titleColor,
                             const std::optional<QColor>& titleShadowColor, const std::optional<QFont>& font,
                             QObject* target, std::function<void()> action, const QPointF& shodowOffset,
                             QWidget* parent)
{
    auto* button = new UIButton(parent);
    button->setGeometry(frame);
    // One picture is enough; the other may be null and is passed on as it is.
    if (!image.isNull() || !highlightedImage.isNull())
        button->setBackgroundImage(image, highlightedImage);
    if (!title.isNull())
        button->setTitle(title);
    if (titleColor)
        button->setTitleColor(*titleColor);
    if (titleShadowColor)
        button->setTitleShadowColor(*titleShadowColor);
    if (font)
        button->setTitleFont(*font);
    button->setTitleShadowOffset(shodowOffset);
    // Needs both target and action. With target as the context object, Qt drops the connection
    // when target is destroyed, so action may capture it.
    if (target && action)
        QObject::connect(button, &UIButton::tapped, target, std::move(action));
    return button;
}

UIButton* newButtonWithImage(const UIImage& image, const UIImage& highlightedImage, const QRect& frame,
                             const QString& title, const std::optional<QColor>& titleColor,
                             const std::optional<QColor>& titleShadowColor, const std::optional<QFont>& font,
                             QObject* target, std::function<void()> action, QWidget* parent)
{
    // The QPointF argument selects the overload above; without it this function would call itself.
    return newButtonWithImage(image, highlightedImage, frame, title, titleColor, titleShadowColor, font, target,
                              std::move(action), QPointF(0, 0), parent);
}

UIImageView* newImageViewWithImage(const UIImage& image, const QRect& frame, QWidget* parent)
{
    auto* view = new UIImageView(image, parent);
    view->setGeometry(frame);
    return view;
}
