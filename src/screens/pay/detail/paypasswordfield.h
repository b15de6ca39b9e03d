#pragma once

#include "widgets/uitextfield.h"

// The withdrawal password field: six digits at most (its delegate keeps
// the count), shown as dots, with no copy, cut, paste, drag or context
// menu, and the input hints of secret numeric input, so that the password
// can be typed but never taken out or put in by the clipboard.
class PayPasswordField : public UITextField
{
    Q_OBJECT
public:
    static constexpr int kLength = 6;

    explicit PayPasswordField(QWidget* parent = nullptr);

    // Whether replacement may go into a field holding length characters:
    // deletion always; a digit while fewer than six are there.
    static bool shouldChange(int length, const QString& replacement);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
