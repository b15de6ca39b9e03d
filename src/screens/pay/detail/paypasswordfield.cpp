/*
 * Closes the mouse, menu and key routes to the clipboard, while a static rule judges each edit
 * from the length already in the field and the text to be added.
 */
#include "screens/pay/detail/paypasswordfield.h"

#include <QKeyEvent>

PayPasswordField::PayPasswordField(QWidget* parent) : UITextField(parent)
{
    setSecureTextEntry(true);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText
                        | Qt::ImhNoAutoUppercase);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
}

bool PayPasswordField::shouldChange(int length, const QString& replacement)
{
    if (replacement.isEmpty())
        return true;
    // With 5 digits present "7" passes, with 6 it is refused, and "12" is refused at any length.
    if (length >= kLength || replacement.size() != 1)
        return false;
    // A plain range test, because QChar::isDigit would also admit the digits of other scripts.
    const QChar c = replacement.front();
    return c >= u'0' && c <= u'9';
}

void PayPasswordField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || (event->key() == Qt::Key_Insert && event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        event->accept();
        return;
    }
    UITextField::keyPressEvent(event);
}
