#pragma once

#include "widgets/uitextfield.h"

#include <QString>

// The account-number field: keeps the digits typed (txString, at most 32)
// apart from what it shows, which is the digits in groups of four. The
// screen hands each key stroke to changTextFieldValue and refuses the
// field's own change, so that only this class edits the text.
class ZQColorField : public UITextField
{
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 32;

    explicit ZQColorField(QWidget* parent = nullptr);

    // One key stroke: a single digit is appended (up to 32), the empty text
    // deletes the last digit, anything else is ignored.
    void changTextFieldValue(const QString& stroke);
    void clearTextFieldValue();
    // Rebuilds the shown text from txString.
    void changTextFieldStr();
    static bool isNumber(const QString& text);

    QString txString() const { return m_txString; }

private:
    QString m_txString;
};
