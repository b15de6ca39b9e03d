#pragma once

#include <QObject>

class QWidget;

// Ends the program once the widget has painted for the first time, printing
// the time since the process started (see StartupTrace) on standard output:
// the launch benchmark's measure.
class FirstPaintProbe final : public QObject
{
public:
    explicit FirstPaintProbe(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_seen = false;
};
