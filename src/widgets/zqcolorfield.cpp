/*
 * Turns single key strokes into a string of digits and shows it in spaced groups; the string is
 * the master copy, and the shown text is rebuilt from it.
 */
#include "widgets/zqcolorfield.h"

using namespace Qt::StringLiterals;

ZQColorField::ZQColorField(QWidget* parent) : UITextField(parent) {}

bool ZQColorField::isNumber(const QString& text)
{
    return text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
}

void ZQColorField::changTextFieldValue(const QString& stroke)
{
    if (stroke.isEmpty()) {
        if (!m_txString.isEmpty())
            m_txString.chop(1);
    } else if (!isNumber(stroke)) {
        return;
    } else if (m_txString.size() < kMaxDigits) {
        m_txString += stroke;
    }
    changTextFieldStr();
}

void ZQColorField::clearTextFieldValue()
{
    m_txString.clear();
    setText(QString());
}

void ZQColorField::changTextFieldStr()
{
    QString shown;
    shown.reserve(m_txString.size() + m_txString.size() / 4);
    for (qsizetype i = 0; i < m_txString.size(); ++i) {
        shown += m_txString.at(i);
        // No space follows the last digit: 12345678 gives "1234 5678", and 1234 stays "1234".
        if (i % 4 == 3 && i + 1 < m_txString.size())
            shown += u' ';
    }
    setText(shown);
}
