#pragma once

#include "platform/ui/uitableview.h"
#include "screens/settings/citypicker/provselectiondelegate.h"
#include "widgets/delegatepointer.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqpickerviewdelegate.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class FeedbackViewDelegate;
class UIButton;
class UITextField;
class ZQPickerView;

// The feedback form: title, name, mobile, e-mail, city (chosen with the
// province and city picker), problem type and the text, in one group of
// rows inside a scrollable area, with "提交反馈" below. Confirming checks
// the entries in order and hands the body to the delegate.
class FeedbackView : public QWidget,
                     public UITableViewDataSource,
                     public UITableViewDelegate,
                     public UITextFieldDelegate,
                     public ZQPickerViewDelegate,
                     public ProvSelectionDelegate
{
    Q_OBJECT
public:
    enum Row { NickNameRow = 0, NameRow, PhoneRow, EMailRow, CityRow, ProblemTypeRow, ContentRow, RowCount };

    FeedbackView(const QRect& frame, FeedbackViewDelegate* delegate, QWidget* parent = nullptr);
    ~FeedbackView() override;

    QLabel* m_pNickNameLabel = nullptr;
    UITextField* m_pNameTextField = nullptr;
    UITextField* m_pPhoneNumberTextField = nullptr;
    UITextField* m_pEMailTextField = nullptr;
    UITextField* m_pCityTextField = nullptr;
    QLabel* m_pProblemTypeLabel = nullptr;
    QPlainTextEdit* m_pContentTextView = nullptr;

    QLabel* placeholderLabel() const { return m_pPlaceholderLabel; }
    QScrollArea* scrollView() const { return m_pScrollView; }
    UITableView* tableView() const { return m_pTableView; }
    UIButton* confirmButton() const { return m_pConfirmButton; }
    ZQPickerView* nickNamePicker() const;
    ZQPickerView* problemTypePicker() const;

    // Checks the form; with everything in order, builds the body and hands it on.
    void confirmButtonEvents(UIButton* sender);
    // Empties every control but the two chosen labels.
    void clearAllContent();
    // Ends editing in all four text controls.
    void hideKeyboard();

    // The "type" of a problem-type label.
    static QString problemTypeCode(const QString& label);
    // "用户设备:…  IOS版本:…  应用版本信息:…" of this device and build.
    static QString deviceLine();
    // The request body of the form as it is now.
    QString body() const;

    // The keyboard: content height and scroll position of the form.
    void keyboardWillShow(bool forContent);
    void keyboardWillHide();

    int numberOfRowsInSection(UITableView*, int) override { return RowCount; }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForRowAtIndexPath(UITableView*, const IndexPath& path) override;
    int heightForHeaderInSection(UITableView*, int) override { return 10; }
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

    bool textFieldShouldBeginEditing(UITextField* field) override;
    void textFieldDidBeginEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;
    void ZQPickerViewConfirm(ZQPickerView* picker) override;
    void selectedProv(const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UITextField* newField(const QString& placeholder, const QString& name);
    void scrollTo(int y, int ms);
    void checkKeyboardGone();
    void alert(const QString& message);

    DelegatePointer<FeedbackViewDelegate> m_delegate;
    QScrollArea* m_pScrollView = nullptr;
    QWidget* m_pContentView = nullptr;
    UITableView* m_pTableView = nullptr;
    UIButton* m_pConfirmButton = nullptr;
    QLabel* m_pPlaceholderLabel = nullptr;
    QPointer<ZQPickerView> m_pNickNamePicker;
    QPointer<ZQPickerView> m_pProblemTypePicker;
};
