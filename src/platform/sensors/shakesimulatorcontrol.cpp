/*
 * Builds a simulator group with a list of shipped traces and a button that plays the chosen one. A
 * click turns the entry's file name into a path, plays it through the shared accelerometer source
 * and shows the outcome in the simulator panel.
 */
#include "shakesimulatorcontrol.h"

#include "accelerometersource.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorpanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The first entry is the one selected at the start, since a combo box selects the first item it is
// given; it is also the source's default trace.
QList<std::pair<QString, QString>> ShakeSimulatorControl::shippedTraces()
{
    return {
        {u"vigorous.csv"_s, u"用力摇动"_s},
        {u"gentle.csv"_s, u"轻轻晃动"_s},
        {u"walking.csv"_s, u"走路"_s},
        {u"rest_during_sound.csv"_s, u"摇后即停"_s},
    };
}

ShakeSimulatorControl::ShakeSimulatorControl(QWidget* parent)
    : SimulatorControl(u"shakeControl"_s, u"摇一摇"_s, u"shakeGroup"_s, parent)
{
    QGroupBox* box = group();
    auto* layout = new QVBoxLayout(box);

    m_pTraceBox = new QComboBox(box);
    m_pTraceBox->setObjectName(u"m_pTraceBox"_s);
    // The file name travels as item data, so a label can change without affecting the lookup.
    for (const auto& [file, label] : shippedTraces())
        m_pTraceBox->addItem(label, file);
    layout->addWidget(m_pTraceBox);

    m_pShakeButton = new QPushButton(u"摇一摇"_s, box);
    m_pShakeButton->setObjectName(u"m_pShakeButton"_s);
    m_pShakeButton->setToolTip(u"播放所选的加速度记录 (Ctrl+Alt+Z: 用力摇动)"_s);
    layout->addWidget(m_pShakeButton);

    connect(m_pShakeButton, &QPushButton::clicked, this, [this]() {
        const QString path = AccelerometerSource::shippedTracePath(m_pTraceBox->currentData().toString());
        QString error;
        const bool ok = AccelerometerSource::sharedAccelerometer().playTraceFile(path, &error);
        // The panel may be absent; the trace plays regardless. Success here means that playback
        // started, not that it ended.
        if (SimulatorPanel* panel = Simulator::panel())
            panel->showStatus(ok ? u"摇一摇: "_s + m_pTraceBox->currentText() : error);
    });
}
