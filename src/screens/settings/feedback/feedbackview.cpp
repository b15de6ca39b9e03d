/*
 * Shows the feedback form, checks what was entered and hands the finished request body to the
 * delegate. The constructor creates the input controls first; the table then places them in its
 * cells through cellForRowAtIndexPath. Taps on rows open pickers or ask the delegate for a city,
 * and the results come back through ZQPickerViewConfirm and selectedProv. Focus changes of the
 * fields and the text box stand for the keyboard coming and going, and resize and scroll the
 * content. The labels and fields are themselves the form's state, which body() reads when the
 * button is pressed.
 */
#include "screens/settings/feedback/feedbackview.h"

#include "core/format/formathelpers.h"
#include "core/net/requestbody.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "screens/common/screencommon.h"
#include "screens/settings/feedback/feedbackviewdelegate.h"
#include "widgets/controlfactory.h"
#include "widgets/uitextfield.h"
#include "widgets/zqalertview.h"
#include "widgets/zqpickerview.h"
#include "widgets/zqprogressview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QSysInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTitleX = 12;
constexpr int kTitleWidth = 80;
constexpr int kControlX = 95;
constexpr int kControlWidth = 200;
// Added to the screen height less 44 to get the content height: on a screen 480 high, 746 while a
// field is edited and 491 at rest.
constexpr int kKeyboardExtra = 310;
constexpr int kRestingExtra = 55;
constexpr int kContentScrollY = 190;

int rowHeight(int row)
{
    switch (row) {
    case FeedbackView::NickNameRow: return 50;
    case FeedbackView::ContentRow: return 135;
    default: return 45;
    }
}

// The table is given its full height, so that the outer scroll area does the scrolling. One row of
// 50, one of 135 and five of 45 make 10 + 50 + 135 + 225 = 420, and the button then starts at 430.
int tableHeight()
{
    int h = 10;
    for (int row = 0; row < FeedbackView::RowCount; ++row)
        h += rowHeight(row);
    return h;
}

const QString kFieldStyle = u"QLineEdit { background: transparent; border: none; color: rgb(79, 82, 87); }"_s;
} // namespace

FeedbackView::FeedbackView(const QRect& frame, FeedbackViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);

    m_pScrollView = new QScrollArea(this);
    m_pScrollView->setObjectName(u"scrollView"_s);
    m_pScrollView->setGeometry(rect());
    m_pScrollView->setFrameShape(QFrame::NoFrame);
    m_pScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollView->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_pScrollView->viewport()->setAutoFillBackground(false);
    // A finger drags the form, as on the phone: on the short screen the
    // button lies below the fold. Presses reach the rows and fields at once,
    // so that a quick tap is never lost in the drag's waiting.
    QScroller::grabGesture(m_pScrollView->viewport(), QScroller::LeftMouseButtonGesture);
    // scrollerProperties returns a copy, so the changed metric takes effect only once it is set
    // back.
    QScrollerProperties touch = QScroller::scroller(m_pScrollView->viewport())->scrollerProperties();
    touch.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    QScroller::scroller(m_pScrollView->viewport())->setScrollerProperties(touch);
    m_pContentView = new QWidget;
    m_pContentView->setObjectName(u"contentView"_s);
    m_pContentView->setAttribute(Qt::WA_TranslucentBackground);
    m_pContentView->resize(PhoneScreen::kWidth, PhoneScreen::height() - 44 + kRestingExtra);
    m_pScrollView->setWidget(m_pContentView);

    const QFont font = UIFont::systemFontOfSize(14);
    // From here on the row controls are created without a parent. They must exist before
    // reloadData below, because the cells adopt them.
    m_pNickNameLabel = newLabelWithText(u"先生"_s, QRect(), font, ScreenCommon::darkGrey());
    m_pNickNameLabel->setObjectName(u"m_pNickNameLabel"_s);
    m_pNameTextField = newField(u"请输入姓名"_s, u"m_pNameTextField"_s);
    m_pPhoneNumberTextField = newField(u"请输入手机号码"_s, u"m_pPhoneNumberTextField"_s);
    m_pPhoneNumberTextField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_pEMailTextField = newField(u"请输入电子邮箱"_s, u"m_pEMailTextField"_s);
    m_pEMailTextField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhLatinOnly);
    m_pCityTextField = newField(u"请选择"_s, u"m_pCityTextField"_s);
    m_pCityTextField->setReadOnly(true);
    // Taps reach the row, which opens the picker.
    m_pCityTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The city comes from selectedProv, never from typing, so the field must not take focus by the
    // Tab key either.
    m_pCityTextField->setFocusPolicy(Qt::NoFocus);
    m_pProblemTypeLabel = newLabelWithText(u"建议"_s, QRect(), font, ScreenCommon::darkGrey());
    m_pProblemTypeLabel->setObjectName(u"m_pProblemTypeLabel"_s);
    m_pContentTextView = new QPlainTextEdit;
    m_pContentTextView->setObjectName(u"m_pContentTextView"_s);
    m_pContentTextView->setFont(font);
    m_pContentTextView->setFrameShape(QFrame::NoFrame);
    m_pContentTextView->setStyleSheet(u"QPlainTextEdit { background: transparent; color: rgb(79, 82, 87); }"_s);
    m_pContentTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text box is not a UITextField and does not report to this delegate, so its focus changes
    // are caught in eventFilter.
    m_pContentTextView->installEventFilter(this);
    m_pPlaceholderLabel = newLabelWithText(u"请输入您要反馈的信息"_s, QRect(4, 4, 260, 20), font, QColor(170, 170, 170),
                                           m_pContentTextView->viewport());
    m_pPlaceholderLabel->setObjectName(u"placeholderLabel"_s);
    // The label lies over the editor's viewport; without this a tap on the hint would not reach
    // the editor.
    m_pPlaceholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_pTableView = new UITableView(m_pContentView);
    m_pTableView->setObjectName(u"m_pTableView"_s);
    m_pTableView->setGeometry(0, 0, PhoneScreen::kWidth, tableHeight());
    m_pTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTableView->setRowInset(5, 5);
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);
    m_pTableView->reloadData();

    const UIImage buttonImage = UIImage::imageNamed(u"common_btn_bigRoundedRect.png"_s);
    // The size also places the button: a width of 310 on a page 320 wide gives x = 5. Without the
    // picture, 310 by 45 is used.
    const QSize size = buttonImage.isNull() ? QSize(310, 45) : buttonImage.size();
    // The lambda reads m_pConfirmButton at the click, when the assignment has long been made.
    m_pConfirmButton = newButtonWithImage(
        buttonImage, UIImage(), QRect((PhoneScreen::kWidth - size.width()) / 2, tableHeight() + 10, size.width(), size.height()),
        u"提交反馈"_s, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(16), this,
        [this] { confirmButtonEvents(m_pConfirmButton); }, QPointF(0, -1), m_pContentView);
    m_pConfirmButton->setObjectName(u"confirmButton"_s);
}

FeedbackView::~FeedbackView() = default;

ZQPickerView* FeedbackView::nickNamePicker() const
{
    return m_pNickNamePicker;
}

ZQPickerView* FeedbackView::problemTypePicker() const
{
    return m_pProblemTypePicker;
}

// Returns a field without a parent; setting the delegate is what brings its editing events to the
// textField methods below.
UITextField* FeedbackView::newField(const QString& placeholder, const QString& name)
{
    auto* field = new UITextField;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFont(UIFont::systemFontOfSize(14));
    field->setStyleSheet(kFieldStyle);
    field->setDelegate(this);
    return field;
}

int FeedbackView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return rowHeight(path.row);
}

// Wraps the existing control of the row in a new cell instead of creating an input, so the member
// pointers used by body() and the checks keep pointing at what is on screen. The row must be below
// RowCount, as it indexes titles.
UITableViewCell* FeedbackView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    static const QString titles[RowCount] = {u"称    谓:"_s, u"姓    名:"_s, u"手机号码:"_s, u"电子邮箱:"_s,
                                             u"所在城市:"_s, u"问题类型:"_s, QString()};
    auto* cell = new UITableViewCell;
    cell->setBackgroundImage(ScreenCommon::groupedCellBackground(path.row, RowCount));
    const int h = rowHeight(path.row);
    if (!titles[path.row].isEmpty())
        ScreenCommon::newRowLabel(titles[path.row], QRect(kTitleX, 0, kTitleWidth, h), UIFont::systemFontOfSize(14), cell);
    QWidget* control = nullptr;
    switch (path.row) {
    case NickNameRow: control = m_pNickNameLabel; break;
    case NameRow: control = m_pNameTextField; break;
    case PhoneRow: control = m_pPhoneNumberTextField; break;
    case EMailRow: control = m_pEMailTextField; break;
    case CityRow: control = m_pCityTextField; break;
    case ProblemTypeRow: control = m_pProblemTypeLabel; break;
    default: break;
    }
    if (path.row == ContentRow) {
        // The content row has no title and nothing to choose, so selection is off and the editor
        // fills the cell: 135 - 16 = 119 high.
        cell->setSelectionEnabled(false);
        m_pContentTextView->setParent(cell);
        m_pContentTextView->setGeometry(10, 8, PhoneScreen::kWidth - 30, h - 16);
        m_pContentTextView->show();
        return cell;
    }
    if (control) {
        control->setParent(cell);
        // Labels start at 98, fields at 95; the width is 200 for both.
        control->setGeometry(qobject_cast<QLabel*>(control) ? kControlX + 3 : kControlX, 0, kControlWidth, h);
        control->show();
        // Lets a tap on the shown value select the row, which opens its picker.
        if (qobject_cast<QLabel*>(control))
            control->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (path.row == CityRow || path.row == ProblemTypeRow)
        cell->setShowsDisclosureIndicator(true);
    return cell;
}

void FeedbackView::hideKeyboard()
{
    for (UITextField* field : {m_pNameTextField, m_pPhoneNumberTextField, m_pEMailTextField, m_pCityTextField})
        field->resignFirstResponder();
    // The plain text editor has no resignFirstResponder, so its focus is dropped directly.
    if (m_pContentTextView->hasFocus())
        m_pContentTextView->clearFocus();
}

// Editing ends before a picker or the city choice opens. Each tap on a picker row makes a new
// picker and stores it in the member, by which ZQPickerViewConfirm later recognises it. The other
// rows do no more than close the keyboard.
void FeedbackView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    hideKeyboard();
    table->deselectRowAtIndexPath(path, true);
    switch (path.row) {
    case NickNameRow:
        m_pNickNamePicker = ZQPickerView::pickerViewWithData({u"先生"_s, u"女士"_s}, this, this);
        m_pNickNamePicker->setObjectName(u"nickNamePicker"_s);
        break;
    case ProblemTypeRow:
        m_pProblemTypePicker = ZQPickerView::pickerViewWithData({u"建议"_s, u"投诉"_s, u"咨询"_s}, this, this);
        m_pProblemTypePicker->setObjectName(u"problemTypePicker"_s);
        break;
    case CityRow:
        if (m_delegate)
            m_delegate->feedbackViewChooseCity(this);
        break;
    default:
        break;
    }
}

void FeedbackView::ZQPickerViewConfirm(ZQPickerView* picker)
{
    // Without this check a null picker would equal a member that is still null, and its
    // currentString would be called.
    if (!picker)
        return;
    if (picker == m_pNickNamePicker)
        m_pNickNameLabel->setText(picker->currentString());
    else if (picker == m_pProblemTypePicker)
        m_pProblemTypeLabel->setText(picker->currentString());
}

// Completes the choice started by feedbackViewChooseCity; the text set here is what the
// completeness check and body() read.
void FeedbackView::selectedProv(const QString& text)
{
    m_pCityTextField->setText(text);
}

bool FeedbackView::textFieldShouldBeginEditing(UITextField* field)
{
    return field != m_pCityTextField;
}

void FeedbackView::textFieldDidBeginEditing(UITextField*)
{
    // The single-line fields only enlarge the content; the scroll to kContentScrollY is kept for
    // the text box.
    keyboardWillShow(false);
}

void FeedbackView::textFieldDidEndEditing(UITextField*)
{
    checkKeyboardGone();
}

bool FeedbackView::textFieldShouldReturn(UITextField* field)
{
    field->resignFirstResponder();
    return true;
}

// Does for the text box what the textField methods do for the fields, and also switches the hint:
// hidden on focus, shown again on leaving if the text is empty. The event still goes on to the
// editor through the base class.
bool FeedbackView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pContentTextView) {
        if (event->type() == QEvent::FocusIn) {
            m_pPlaceholderLabel->hide();
            keyboardWillShow(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_pPlaceholderLabel->setVisible(m_pContentTextView->toPlainText().isEmpty());
            checkKeyboardGone();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackView::checkKeyboardGone()
{
    // Focus may be moving to another field of the form; the keyboard stays then.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the next widget has received focus. Moving from name to
        // phone finds the phone field focused and returns; without the delay the form would shrink
        // and scroll back between fields. The city field is left out because it takes no focus.
        for (QWidget* w : std::initializer_list<QWidget*>{m_pNameTextField, m_pPhoneNumberTextField, m_pEMailTextField,
                                                          m_pContentTextView})
            if (w->hasFocus())
                return;
        keyboardWillHide();
    });
}

void FeedbackView::keyboardWillShow(bool forContent)
{
    // Enlarged before scrolling, because the scroll bar limits its value to the range the content
    // height allows.
    m_pContentView->resize(PhoneScreen::kWidth, PhoneScreen::height() - 44 + kKeyboardExtra);
    if (forContent)
        scrollTo(kContentScrollY, 500);
}

void FeedbackView::keyboardWillHide()
{
    // The smaller range may already pull the scroll position back; the animation covers what is
    // left of the way to 0.
    m_pContentView->resize(PhoneScreen::kWidth, PhoneScreen::height() - 44 + kRestingExtra);
    scrollTo(0, 300);
}

void FeedbackView::scrollTo(int y, int ms)
{
    QScrollBar* bar = m_pScrollView->verticalScrollBar();
    // No start value is set, so the movement begins at the current position. The animation deletes
    // itself when it ends, or goes with the bar if that is destroyed first.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(ms);
    animation->setEndValue(y);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FeedbackView::alert(const QString& message)
{
    (new ZQAlertView(u"确定"_s, QString(), message))->show();
}

// Any label other than the two tested gives 3, which includes 建议, the value the form starts with.
// The strings must stay the same as those offered by the picker in didSelectRowAtIndexPath.
QString FeedbackView::problemTypeCode(const QString& label)
{
    if (label == u"投诉"_s)
        return u"1"_s;
    if (label == u"咨询"_s)
        return u"2"_s;
    return u"3"_s;
}

QString FeedbackView::deviceLine()
{
    // The three values go into one arg call, so a percent sign and digit inside one of them is not
    // taken for a placeholder.
    return u"用户设备:%1  IOS版本:%2  应用版本信息:%3"_s.arg(QSysInfo::currentCpuArchitecture(),
                                                      QSysInfo::prettyProductName(),
                                                      QCoreApplication::applicationVersion());
}

QString FeedbackView::body() const
{
    // Device line in brackets, then the user's text. One call with both values again, so a typed
    // %1 stays as typed.
    const QString summary = u"[%1]%2"_s.arg(deviceLine(), m_pContentTextView->toPlainText());
    RequestBody body;
    // The form of address is sent as the text shown, the problem type as its code: 先生 goes out
    // unchanged, 投诉 as 1.
    body.add(u"channelType"_s, u"8"_s)
        .add(u"sname"_s, m_pNameTextField->text())
        .add(u"sex"_s, m_pNickNameLabel->text())
        .add(u"mobile"_s, m_pPhoneNumberTextField->text())
        .add(u"email"_s, m_pEMailTextField->text())
        .add(u"city"_s, m_pCityTextField->text())
        .add(u"type"_s, problemTypeCode(m_pProblemTypeLabel->text()))
        .add(u"questionsummary"_s, summary)
        .add(u"subject"_s, u"04"_s);
    return body.toString();
}

// Checks in order and stops at the first failure: missing entries, then the phone number, then the
// e-mail address. Form of address and problem type need no check because they start with a value.
// The form keeps its contents after sending; clearing it is left to clearAllContent.
void FeedbackView::confirmButtonEvents(UIButton*)
{
    hideKeyboard();
    if (m_pNameTextField->text().isEmpty() || m_pPhoneNumberTextField->text().isEmpty()
        || m_pEMailTextField->text().isEmpty() || m_pContentTextView->toPlainText().isEmpty()
        || m_pCityTextField->text().isEmpty()) {
        ZQProgressView::showInView(this, u"信息未填写完整"_s, ZQProgressView::TextOnly);
        return;
    }
    // Reached only with a non-empty number, so an empty field gets the message about missing
    // entries and not this one.
    if (!isValidMobileNumber(m_pPhoneNumberTextField->text())) {
        alert(u"手机号码输入不正确，请重新输入!"_s);
        return;
    }
    if (!isValidEmail(m_pEMailTextField->text())) {
        alert(u"邮箱地址输入不正确，请重新输入!"_s);
        return;
    }
    // Without a delegate a valid form is simply not sent.
    if (m_delegate)
        m_delegate->sendToServer(body());
}

// Empties the typed fields and the city; form of address and problem type keep the last choice.
void FeedbackView::clearAllContent()
{
    m_pNameTextField->clear();
    m_pPhoneNumberTextField->clear();
    m_pEMailTextField->clear();
    m_pCityTextField->clear();
    m_pContentTextView->clear();
    // eventFilter updates the hint on focus changes only, so clearing from code has to bring it
    // back here, unless the user is in the text box.
    m_pPlaceholderLabel->setVisible(!m_pContentTextView->hasFocus());
}
