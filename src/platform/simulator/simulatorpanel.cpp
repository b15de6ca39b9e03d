#include "platform/simulator/simulatorpanel.h"

#include "platform/automation/automationwidgets.h"
#include "platform/simulator/simulator.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SimulatorPanel::SimulatorPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("simulatorControls"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("模拟器"), this);
    title->setObjectName(QStringLiteral("simulatorTitle"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    m_controls = new QVBoxLayout;
    layout->addLayout(m_controls);

    auto* screenshot = new QPushButton(QStringLiteral("截图"), this);
    screenshot->setObjectName(QStringLiteral("screenshotButton"));
    connect(screenshot, &QPushButton::clicked, this, &SimulatorPanel::saveScreenshot);
    layout->addWidget(screenshot);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("simulatorStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    layout->addStretch(1);

    Simulator::attach(this);
}

SimulatorPanel::~SimulatorPanel()
{
    Simulator::detach(this);
}

void SimulatorPanel::addControl(QWidget* control)
{
    if (control)
        m_controls->addWidget(control);
}

void SimulatorPanel::showStatus(const QString& text)
{
    m_status->setText(text);
}

void SimulatorPanel::saveScreenshot()
{
    QWidget* screen = AutomationWidgets::phoneScreen();
    if (!screen) {
        showStatus(QStringLiteral("没有手机屏幕"));
        return;
    }
    const QString file = QDir::current().absoluteFilePath(
        QStringLiteral("tumopay-%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    if (AutomationWidgets::grab(screen).save(file, "PNG"))
        showStatus(QStringLiteral("截图已保存: %1").arg(file));
    else
        showStatus(QStringLiteral("截图保存失败: %1").arg(file));
}
