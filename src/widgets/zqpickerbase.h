#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class UIButton;
class ZQToolbar;

// What both pickers share: a layer of the application frame's size that
// slides up from below the screen with a bar ("取消", "确定") and a wheel,
// over a transparent dismiss area that closes it without a decision. The
// picker stays in its view when hidden; confirm, cancel and the dismiss
// area hide it.
class ZQPickerBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 500;
    static constexpr int kToolbarTopFromBottom = 304;
    static constexpr int kWheelTopFromBottom = 260;

    // Adds the picker to view (unless it is there) and slides it in.
    void showInView(QWidget* view);
    // Slides it out without telling anyone.
    void hidePicker();
    bool isShown() const { return m_shown; }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    ZQToolbar* toolbar() const { return m_pToolbar; }
    UIButton* dismissArea() const { return m_pDismissArea; }
    QWidget* mainView() const { return m_pMainView; }

protected:
    explicit ZQPickerBase(QWidget* parent);
    // The wheel, placed right below the bar.
    void setWheel(QWidget* wheel);
    virtual void confirmed() = 0;
    virtual void cancelled() = 0;

private:
    int frameHeight() const;
    QWidget* m_pMainView;
    UIButton* m_pDismissArea;
    ZQToolbar* m_pToolbar;
    QPointer<QWidget> m_pWheel;
    QPropertyAnimation m_slide;
    bool m_shown = false;
    int m_tag = 0;
};
