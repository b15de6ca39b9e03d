/*
 * Builds the panel group that drives the shared RoutePlayer and mirrors its state. The buttons
 * only pass requests to the player; the label and the stop button's enabled state follow its
 * changed signal through showState. A route started elsewhere, for example by the automation's
 * route command, is therefore shown here as well, and one that ends by itself disables the stop
 * button.
 */
#include "platform/simulator/routesimulatorcontrol.h"

#include "platform/simulator/routeplayer.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorpanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

RouteSimulatorControl::RouteSimulatorControl(QWidget* parent)
    : SimulatorControl(u"routeControl"_s, u"路线"_s, u"routeGroup"_s, parent)
{
    QGroupBox* box = group();
    auto* grid = new QGridLayout(box);

    m_pDirectionBox = new QComboBox(box);
    m_pDirectionBox->setObjectName(u"m_pDirectionBox"_s);
    const QString names[] = {u"北"_s, u"东北"_s, u"东"_s, u"东南"_s, u"南"_s, u"西南"_s, u"西"_s, u"西北"_s};
    // Each item carries its bearing as data: index 3, southeast, holds 135. The names must stay in
    // clockwise order from north, or a label would no longer fit the direction walked.
    for (int i = 0; i < 8; ++i)
        m_pDirectionBox->addItem(u"向%1"_s.arg(names[i]), i * 45);
    m_pSpeedField = new QDoubleSpinBox(box);
    m_pSpeedField->setObjectName(u"m_pSpeedField"_s);
    m_pSpeedField->setRange(0.1, 100.0);
    m_pSpeedField->setDecimals(1);
    m_pSpeedField->setValue(1.4);   // walking pace
    m_pSpeedField->setSuffix(u" m/s"_s);
    grid->addWidget(m_pDirectionBox, 0, 0);
    grid->addWidget(m_pSpeedField, 0, 1);

    m_pWalkButton = new QPushButton(u"步行"_s, box);
    m_pWalkButton->setObjectName(u"m_pWalkButton"_s);
    m_pReplayButton = new QPushButton(u"回放文件…"_s, box);
    m_pReplayButton->setObjectName(u"m_pReplayButton"_s);
    m_pReplayButton->setToolTip(u"NMEA 语句, 或 CSV 行 \"纬度,经度[,秒]\""_s);
    m_pStopButton = new QPushButton(u"停止"_s, box);
    m_pStopButton->setObjectName(u"m_pStopButton"_s);
    grid->addWidget(m_pWalkButton, 1, 0);
    grid->addWidget(m_pStopButton, 1, 1);
    grid->addWidget(m_pReplayButton, 2, 0, 1, 2);

    m_pStateLabel = new QLabel(box);
    m_pStateLabel->setObjectName(u"m_pRouteStateLabel"_s);
    m_pStateLabel->setWordWrap(true);
    grid->addWidget(m_pStateLabel, 3, 0, 1, 2);

    RoutePlayer& player = RoutePlayer::shared();
    // The returned error can be dropped: the box gives 0 to 315 degrees and the field 0.1 to 100
    // m/s, all within what walk accepts.
    connect(m_pWalkButton, &QPushButton::clicked, this, [this] {
        RoutePlayer::shared().walk(m_pDirectionBox->currentData().toDouble(), m_pSpeedField->value());
    });
    connect(m_pStopButton, &QPushButton::clicked, this, [] { RoutePlayer::shared().stop(); });
    connect(m_pReplayButton, &QPushButton::clicked, this, &RouteSimulatorControl::chooseFile);
    connect(&player, &RoutePlayer::changed, this, &RouteSimulatorControl::showState);
    // The player may already be on a route when this control is made, and changed would not tell
    // of it until the next step.
    showState();
}

void RouteSimulatorControl::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, u"回放路线"_s, QString(),
                                                      u"路线 (*.nmea *.nmea.txt *.log *.csv *.txt);;所有文件 (*)"_s);
    // A cancelled dialog gives an empty name, and the current route goes on.
    if (file.isEmpty())
        return;
    const QString error = RoutePlayer::shared().replay(file);
    // On success nothing is shown from here, as the player's own signal updates the label.
    if (!error.isEmpty()) {
        if (SimulatorPanel* panel = Simulator::panel())
            panel->showStatus(error);
    }
}

void RouteSimulatorControl::showState()
{
    const RoutePlayer& player = RoutePlayer::shared();
    m_pStateLabel->setText(player.describe());
    m_pStopButton->setEnabled(player.mode() != RoutePlayer::Mode::Stopped);
}
