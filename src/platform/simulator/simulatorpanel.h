#pragma once

#include <QWidget>

class EventLogView;
class QLabel;
class QVBoxLayout;

// The column of simulator controls beside the phone screen, the way a phone
// emulator shows them: what features registered with Simulator (in a
// scrolling list), the phone's own tools (screenshot into a folder the
// tester chooses, restart), and the event log below.
class SimulatorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SimulatorPanel(QWidget* parent = nullptr);
    ~SimulatorPanel() override;

    // Adds control below the others; the panel takes ownership.
    void addControl(QWidget* control);
    // A short line under the controls ("截图已保存: ...").
    void showStatus(const QString& text);

    // Where screenshots go: the folder the tester chose (kept in the
    // profile), else the profile's screenshots/.
    QString screenshotFolder() const;
    void setScreenshotFolder(const QString& folder);
    static QString defaultScreenshotFolder();
    // Saves the phone screen at 2x into the folder; returns the file, or ""
    // when it could not (the status line says why).
    QString saveScreenshot();

    EventLogView* eventLog() const { return m_pEventLog; }

    static constexpr int kWidth = 260;

private:
    QWidget* makePhoneTools();
    void chooseScreenshotFolder();
    void showScreenshotFolder();

    QVBoxLayout* m_controls;
    QLabel* m_pFolderLabel = nullptr;
    EventLogView* m_pEventLog;
    QLabel* m_status;
};
