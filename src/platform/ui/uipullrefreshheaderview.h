#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class UITableView;

// The pull-to-refresh header of a table. It lives in the gap above the
// table's first row: pulled kTriggerDistance or more it turns its arrow and
// says "松开即可刷新"; released there it holds the rows kLoadingInset below
// the top, turns its spinner and emits refreshTriggered, and stays so until
// finishRefreshing. Mouse drags and touches (which reach the table as mouse
// events) both pull.
class UIPullRefreshHeaderView : public QWidget
{
    Q_OBJECT
public:
    enum class State { Normal, Pulling, Loading };

    static constexpr int kHeight = 60;
    static constexpr int kTriggerDistance = 65;
    static constexpr int kLoadingInset = 60;
    static constexpr int kArrowFlipMs = 180;

    // Adds the header to table and lets the table be pulled; removing the
    // header (deleting it) ends both.
    explicit UIPullRefreshHeaderView(UITableView* table);
    ~UIPullRefreshHeaderView() override;

    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    // Into the loading state as if pulled, without refreshTriggered (for
    // code that reloads by itself).
    void beginRefreshing();
    // Back to the normal state; the rows go back to the top.
    void finishRefreshing(bool animated = true);

    QString statusText() const;
    QString lastUpdatedText() const;
    // Degrees the arrow is turned: 0 pointing down, 180 up.
    qreal arrowAngle() const { return m_arrowAngle; }
    bool isSpinning() const { return m_spin.isActive(); }

    static QString normalText();
    static QString pullingText();
    static QString loadingText();

Q_SIGNALS:
    void refreshTriggered();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tableScrolled(int offset);
    void tableEndedDragging();
    void setState(State state);
    void place();
    void stampLastUpdated();

    QPointer<UITableView> m_table;
    QLabel* m_statusLabel;
    QLabel* m_lastUpdatedLabel;
    QVariantAnimation m_arrowFlip;
    QTimer m_spin;
    int m_spinStep = 0;
    qreal m_arrowAngle = 0;
    State m_state = State::Normal;
};
