/*
 * Turns key and input-method events into questions to the delegate before the line edit acts on
 * them. With a delegate set and the field writable, the event is first played on a throwaway copy,
 * the two texts are compared, and the base class gets the event only if the delegate agrees to the
 * difference. Gaining focus asks the delegate and raises the accessory view; losing it lowers the
 * view and reports the end.
 */
#include "widgets/uitextfield.h"

#include "platform/ui/phonewindow.h"
#include "platform/ui/uifont.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

UITextField::UITextField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(UIFont::systemFontOfSize(15));
    // Edits only through keys and input methods, which the delegate sees.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Dropping text inserts it and dragging a selection out can remove it, both without a key or
    // input-method event.
    setDragEnabled(false);
    setAcceptDrops(false);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        UITextFieldDelegate* d = m_delegate.get();
        if (!d || d->textFieldShouldReturn(this))
            resignFirstResponder();
    });
}

UITextField::~UITextField()
{
    // showAccessory may have moved the view under another parent, out of reach of the field's own
    // child clean-up. If that parent has already deleted it, the QPointer is null and nothing
    // happens.
    delete m_accessory.data();
}

void UITextField::setSecureTextEntry(bool secure)
{
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void UITextField::setInputAccessoryView(QWidget* view)
{
    // Setting the same view again must stop here, or the delete below would destroy the view being
    // set.
    if (m_accessory == view)
        return;
    delete m_accessory.data();
    m_accessory = view;
    if (m_accessory)
        m_accessory->hide();
    if (m_accessory && hasFocus())
        showAccessory(true);
}

void UITextField::showAccessory(bool shown)
{
    if (!m_accessory)
        return;
    if (!shown) {
        m_accessory->hide();
        return;
    }
    QWidget* host = PhoneWindow::keyWindow() ? PhoneWindow::keyWindow()->screen() : window();
    if (!host || host == m_accessory)
        return;
    if (m_accessory->parentWidget() != host)
        m_accessory->setParent(host);
    const int height = m_accessory->height() > 0 ? m_accessory->height() : 44;
    // With a host 480 high and a view 44 high, the top edge is 480 - 216 - 44 = 220.
    m_accessory->setGeometry(0, host->height() - kKeyboardHeight - height, host->width(), height);
    m_accessory->show();
    m_accessory->raise();
}

void UITextField::resignFirstResponder()
{
    if (hasFocus())
        clearFocus();
    showAccessory(false);
}

void UITextField::focusInEvent(QFocusEvent* event)
{
    UITextFieldDelegate* d = m_delegate.get();
    if (d && !d->textFieldShouldBeginEditing(this)) {
        clearFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
    showAccessory(true);
    if (UITextFieldDelegate* again = m_delegate.get())
        again->textFieldDidBeginEditing(this);
}

void UITextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup or a window switch is no end of editing.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    showAccessory(false);
    if (UITextFieldDelegate* d = m_delegate.get())
        d->textFieldDidEndEditing(this);
}

bool UITextField::editAllowed(QEvent* event)
{
    UITextFieldDelegate* d = m_delegate.get();
    if (!d || isReadOnly())
        return true;
    // What the event would do, tried on a copy of the field, so that a
    // refused edit never shows and the delegate may set the text itself.
    QLineEdit probe;
    probe.setEchoMode(echoMode());
    probe.setMaxLength(maxLength());
    probe.setValidator(validator());
    probe.setText(text());
    if (hasSelectedText())
        probe.setSelection(selectionStart(), int(selectedText().size()));
    else
        probe.setCursorPosition(cursorPosition());
    QCoreApplication::sendEvent(&probe, event);
    const QString old = text();
    const QString now = probe.text();
    // Cursor moves, and characters that the length limit or validator turns away, change nothing
    // and need no question.
    if (now == old)
        return true;
    // The common start and end are cut away to leave the changed range. With "23" selected in
    // "1234", typing 9 gives "194": prefix 1, suffix 1, so location 1, length 2, replacement "9".
    qsizetype prefix = 0;
    const qsizetype shorter = qMin(old.size(), now.size());
    while (prefix < shorter && old.at(prefix) == now.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps both ends from overlapping: when "aa" becomes "aaa", prefix is 2 and suffix
    // stays 0, where an unbounded count would make the length negative.
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == now.at(now.size() - 1 - suffix))
        ++suffix;
    return d->textFieldShouldChangeCharactersInRange(this, int(prefix), int(old.size() - prefix - suffix),
                                                     now.mid(prefix, now.size() - prefix - suffix));
}

void UITextField::keyPressEvent(QKeyEvent* event)
{
    if (!editAllowed(event)) {
        // The probe may have left the event ignored; accepting it keeps a refused key from
        // travelling on to the parent.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void UITextField::inputMethodEvent(QInputMethodEvent* event)
{
    if (!editAllowed(event)) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void UITextField::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle-button paste of X11 would pass by the delegate.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
