#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/uitextfielddelegate.h"

#include <QLineEdit>
#include <QPointer>

// A phone-style text field: a borderless line edit whose every user edit
// (typing, deletion, paste, input method) is first offered to the delegate
// as a range and its replacement, and not made when the delegate refuses
// it; the delegate may change the text itself meanwhile. Changes made in
// code (setText) are not offered. While the field has focus
// its input accessory view rides at the bottom of the phone screen, where
// the keyboard would be.
class UITextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit UITextField(QWidget* parent = nullptr);
    ~UITextField() override;

    void setDelegate(UITextFieldDelegate* delegate) { m_delegate = delegate; }
    UITextFieldDelegate* delegate() const { return m_delegate.get(); }

    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }

    // The bar shown above the keyboard while editing; the field owns it.
    void setInputAccessoryView(QWidget* view);
    QWidget* inputAccessoryView() const { return m_accessory; }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Ends editing: focus goes away and the accessory hides.
    void resignFirstResponder();
    void becomeFirstResponder() { setFocus(Qt::OtherFocusReason); }

    // Height of the keyboard the accessory sits on, in points.
    static constexpr int kKeyboardHeight = 216;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool editAllowed(QEvent* event);
    void showAccessory(bool shown);

    DelegatePointer<UITextFieldDelegate> m_delegate;
    QPointer<QWidget> m_accessory;
    int m_tag = 0;
};
