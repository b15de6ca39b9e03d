#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The column of simulator controls beside the phone screen, the way a phone
// emulator shows them: what features registered with Simulator, and a
// screenshot button of its own.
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

    static constexpr int kWidth = 220;

private:
    void saveScreenshot();

    QVBoxLayout* m_controls;
    QLabel* m_status;
};
