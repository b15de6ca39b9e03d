#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;
class UIButton;
class ZQTextFormatView;

// What the login and the binding screen share: the big button, the notice
// text below it, the colours of their texts, and the alert they answer with.
namespace LoginCommon {

// The centred button on "common_btn_bigRoundedRect.png" at y, with a white
// bold 16-point title shadowed in grey.
UIButton* newBigButton(const QString& title, int y, QObject* target, std::function<void()> action, QWidget* parent);
// A notice text that does not scroll: 14-point, dark grey, 100 high.
ZQTextFormatView* newNoticeView(const QRect& frame, const QString& text, QWidget* parent);
// An alert with the single button "确定" and no delegate.
void showAlert(const QString& message);

// Text fields: green text, RGB (56, 142, 70), on their own picture.
QString fieldStyleSheet();

} // namespace LoginCommon
