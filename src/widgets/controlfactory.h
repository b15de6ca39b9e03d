#pragma once

#include "platform/ui/uiimage.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QWidget;
class UIButton;
class UIImageView;

// Factories for the common controls. What they return belongs to parent,
// or to the caller when parent is null. Each optional value is set only
// when given.

// A label with a clear background.
QLabel* newLabelWithText(const QString& text, const QRect& frame, const std::optional<QFont>& font = std::nullopt,
                         const std::optional<QColor>& textColor = std::nullopt, QWidget* parent = nullptr);

// A plain button with normal and highlighted background pictures, a title
// with colour, shadow colour (also on the title) and font, and action run
// on target's thread for a tap (release inside), as long as target lives.
UIButton* newButtonWithImage(const UIImage& image, const UIImage& highlightedImage, const QRect& frame,
                             const QString& title, const std::optional<QColor>& titleColor,
                             const std::optional<QColor>& titleShadowColor, const std::optional<QFont>& font,
                             QObject* target, std::function<void()> action, const QPointF& shodowOffset,
                             QWidget* parent = nullptr);
// The same with a shadow offset of (0, 0).
UIButton* newButtonWithImage(const UIImage& image, const UIImage& highlightedImage, const QRect& frame,
                             const QString& title, const std::optional<QColor>& titleColor,
                             const std::optional<QColor>& titleShadowColor, const std::optional<QFont>& font,
                             QObject* target, std::function<void()> action, QWidget* parent = nullptr);

// An image view showing image in frame.
UIImageView* newImageViewWithImage(const UIImage& image, const QRect& frame, QWidget* parent = nullptr);
