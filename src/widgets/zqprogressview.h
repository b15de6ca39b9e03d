#pragma once

#include "widgets/delegatepointer.h"
#include "widgets/widgetfade.h"
#include "widgets/zqprogressviewdelegate.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class ZQActivityIndicator;

// A transparent overlay over a view that takes every touch while present,
// with a dark rounded box showing a text (type 0) or a spinner and a text
// (type 1). Type 0 hides itself at the third tick of its one-second timer
// (about 2 s); a loading overlay stays until hideForView. A text wider than
// the screen less 20 points wraps, centred, in a box that wide. Main thread;
// type and text changes from other threads are forwarded to it.
class ZQProgressView : public QWidget
{
    Q_OBJECT
public:
    enum ProgressType { TextOnly = 0, Loading = 1 };

    static constexpr int kFadeMs = 200;
    static constexpr int kTickMs = 1000;
    static constexpr int kBoxHeight = 45;
    static constexpr int kBoxTopAboveBottom = 153;

    explicit ZQProgressView(QWidget* parent = nullptr);
    ~ZQProgressView() override;

    // Each creates an overlay owned by view, shows it and returns it; it is
    // deleted when its fade-out has ended.
    static ZQProgressView* showInView(QWidget* view, const QString& content);
    static ZQProgressView* showInView(QWidget* view, const QString& content, ZQProgressViewDelegate* delegate);
    static ZQProgressView* showInView(QWidget* view, const QString& content, int type);
    static ZQProgressView* showInView(QWidget* view, const QString& content, int type,
                                      ZQProgressViewDelegate* delegate);
    static ZQProgressView* showInView(QWidget* view, const QString& content, int type,
                                      ZQProgressViewDelegate* delegate, bool autoHide);
    // Hides every overlay that is a direct child of view.
    static void hideForView(QWidget* view);

    // Instance forms: show this overlay in view.
    void show(QWidget* view, const QString& content, int type);
    void show(QWidget* view, const QString& content, int type, ZQProgressViewDelegate* delegate, bool autoHide);
    // In view with the current text and type (auto-hide for type 0).
    void showInView(QWidget* view);
    // Again in the view it is in.
    void show();
    // Fades out; the delegate is told as the fade starts.
    void hide();

    void setProgressType(int type);
    int progressType() const { return m_nCurrentProgressType; }
    void setContentString(const QString& content);
    QString contentString() const { return m_contentString; }

    void setDelegate(ZQProgressViewDelegate* delegate) { m_delegate = delegate; }
    ZQProgressViewDelegate* delegate() const { return m_delegate.get(); }

    // The overlay's opacity, 0 to 1 (it fades in and out).
    qreal alpha() const { return m_pFade->opacity(); }
    bool isHiding() const { return m_bHiding; }
    bool isAutoHideRunning() const { return m_timer.isActive(); }
    QRect boxFrame() const;

    // One tick of the auto-hide timer; the timer calls it (public so that
    // a test can step it without waiting).
    void autoHideTick();

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;

private:
    void present(QWidget* view, bool autoHide);
    void layoutBox();
    int usableHeight() const;

    DelegatePointer<ZQProgressViewDelegate> m_delegate;
    QWidget* m_pBox;
    ZQActivityIndicator* m_pSpinner;
    QLabel* m_pContentLabel;
    WidgetFade* m_pFade = nullptr;
    QTimer m_timer;
    int m_nTickCount = 0;
    int m_nCurrentProgressType = TextOnly;
    QString m_contentString;
    bool m_bHiding = false;
    bool m_bDeleteWhenHidden = false;
};
