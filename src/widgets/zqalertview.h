#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/widgetfade.h"
#include "widgets/zqalertviewdelegate.h"

#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class UIButton;

// The system's modal alert: a title ("温馨提示" when empty), a message and
// up to three buttons (a button whose title is empty is not made), drawn
// over the whole phone screen, which it keeps from being touched. Pressing
// a button dismisses the alert, then tells the delegate; the alert deletes
// itself once its fade-out has ended. Main thread.
class ZQAlertView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;
    static constexpr int kButtonWidth = 103;
    static constexpr int kThreeButtonWidth = 75;
    static constexpr int kButtonHeight = 36;
    static constexpr int kMessageMinHeight = 55;

    ZQAlertView(const QString& first, const QString& second, const QString& message);
    ZQAlertView(const QString& first, const QString& second, const QString& message, ZQAlertViewDelegate* delegate);
    ZQAlertView(const QString& first, const QString& second, const QString& title, const QString& message,
                ZQAlertViewDelegate* delegate);
    ZQAlertView(const QString& first, const QString& second, const QString& third, const QString& title,
                const QString& message, ZQAlertViewDelegate* delegate);
    ~ZQAlertView() override;

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Lays the alert over the phone screen and fades it in.
    void show();
    // Closes it without telling the delegate.
    void dismissAnimated(bool animated);
    bool isDismissing() const { return m_bDismissing; }

    QString titleString() const { return m_titleString; }
    QString myMessage() const { return m_myMessage; }
    ZQAlertViewDelegate* callBackDelegate() const { return m_callBackDelegate.get(); }
    // The button of an index, or null when its title was empty.
    UIButton* button(int index) const;
    QRect backgroundFrame() const { return m_background; }

protected:
    // For alerts that draw their own content: no title, message or buttons
    // are made; the subclass builds them and lays them out in layoutAlert.
    struct OwnContent {};
    ZQAlertView(OwnContent, ZQAlertViewDelegate* delegate);
    // Places the content on the phone screen each time the alert shows.
    virtual void layoutAlert();
    // What a button does: dismisses the alert, then tells the delegate.
    void pressed(int index);

    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;

private:
    void buildFrame();
    void build(const QString& first, const QString& second, const QString& third);

    QString m_titleString;
    QString m_myMessage;
    DelegatePointer<ZQAlertViewDelegate> m_callBackDelegate;
    UIButton* m_pFirstButton = nullptr;
    UIButton* m_pSecondButton = nullptr;
    UIButton* m_pThirdButton = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pMessageLabel = nullptr;
    QScrollArea* m_pMessageArea = nullptr;
    WidgetFade* m_pFade = nullptr;
    QRect m_background;
    int m_tag = 0;
    bool m_bDismissing = false;
};
