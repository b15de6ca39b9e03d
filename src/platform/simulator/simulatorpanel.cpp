/*
 * Lays out the simulator column from top to bottom: title, scrolling controls, event log and
 * status line. The constructor builds all of it and only then attaches the panel to Simulator; the
 * destructor detaches it. The screenshot folder lives in an ini file in the profile, which is read
 * again on each use, so the label and the next screenshot both follow a change at once. Results
 * and failures of a screenshot go to the status line.
 */
#include "platform/simulator/simulatorpanel.h"

#include "core/common/eventlog.h"
#include "core/common/profile.h"
#include "platform/automation/automationwidgets.h"
#include "platform/simulator/eventlogview.h"
#include "platform/simulator/phonerestart.h"
#include "platform/simulator/simulator.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kFolderKey = u"screenshotFolder"_s;

// The simulator's own settings, apart from the app's preferences.
QString settingsFile()
{
    // The path follows the current profile, so phones with different profile folders keep separate
    // settings.
    return QDir(Profile::current().directory()).filePath(u"simulator.ini"_s);
}
} // namespace

SimulatorPanel::SimulatorPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"simulatorControls"_s);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(u"模拟器"_s, this);
    title->setObjectName(u"simulatorTitle"_s);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    // Controls scroll; the log below them stays in view.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"simulatorScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(u"simulatorControlList"_s);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    // An inner layout of its own for added controls: it sits before the phone tools, so whatever
    // addControl() appends later still lands above them.
    m_controls = new QVBoxLayout;
    innerLayout->addLayout(m_controls);
    innerLayout->addWidget(makePhoneTools());
    // Takes up the spare height, so that a few controls stay at the top instead of spreading out.
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    // The stretch factors 3 here and 2 for the log share the spare height: of 500 spare pixels
    // about 300 go to the controls and 200 to the log, as far as their size limits allow.
    layout->addWidget(scroll, 3);

    auto* logGroup = new QGroupBox(u"事件"_s, this);
    logGroup->setObjectName(u"eventLogGroup"_s);
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->setContentsMargins(4, 4, 4, 4);
    m_pEventLog = new EventLogView(logGroup);
    logLayout->addWidget(m_pEventLog);
    layout->addWidget(logGroup, 2);

    m_status = new QLabel(this);
    m_status->setObjectName(u"simulatorStatus"_s);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // Keep this last: from here on others can reach the panel, and addControl() and showStatus()
    // need m_controls and m_status to exist.
    Simulator::attach(this);
}

SimulatorPanel::~SimulatorPanel()
{
    // Runs before QWidget's destructor deletes the children, so the panel is still whole while it
    // is being detached.
    Simulator::detach(this);
}

QWidget* SimulatorPanel::makePhoneTools()
{
    auto* box = new QGroupBox(u"手机"_s, this);
    box->setObjectName(u"phoneToolsGroup"_s);
    auto* grid = new QGridLayout(box);

    auto* screenshot = new QPushButton(u"截图"_s, box);
    screenshot->setObjectName(u"screenshotButton"_s);
    connect(screenshot, &QPushButton::clicked, this, &SimulatorPanel::saveScreenshot);
    auto* restart = new QPushButton(u"重启手机"_s, box);
    restart->setObjectName(u"restartPhoneButton"_s);
    restart->setToolTip(u"以同样的参数和配置文件夹重新启动这部手机"_s);
    connect(restart, &QPushButton::clicked, this, [] { PhoneRestart::request(); });
    grid->addWidget(screenshot, 0, 0);
    grid->addWidget(restart, 0, 1);

    m_pFolderLabel = new QLabel(box);
    m_pFolderLabel->setObjectName(u"screenshotFolderLabel"_s);
    m_pFolderLabel->setWordWrap(true);
    m_pFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* choose = new QPushButton(u"截图文件夹…"_s, box);
    choose->setObjectName(u"screenshotFolderButton"_s);
    connect(choose, &QPushButton::clicked, this, &SimulatorPanel::chooseScreenshotFolder);
    grid->addWidget(m_pFolderLabel, 1, 0, 1, 2);
    grid->addWidget(choose, 2, 0, 1, 2);
    // The label must exist by now; this gives it its first text.
    showScreenshotFolder();
    return box;
}

void SimulatorPanel::addControl(QWidget* control)
{
    // A null control is ignored. Adding to the layout reparents the control to the scrolled
    // widget, which then deletes it.
    if (control)
        m_controls->addWidget(control);
}

void SimulatorPanel::showStatus(const QString& text)
{
    m_status->setText(text);
}

QString SimulatorPanel::defaultScreenshotFolder()
{
    return QDir(Profile::current().directory()).filePath(u"screenshots"_s);
}

QString SimulatorPanel::screenshotFolder() const
{
    // A missing key and an empty value both read as an empty string, and both mean the default
    // folder.
    const QString chosen = QSettings(settingsFile(), QSettings::IniFormat).value(kFolderKey).toString();
    return chosen.isEmpty() ? defaultScreenshotFolder() : chosen;
}

void SimulatorPanel::setScreenshotFolder(const QString& folder)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    // An empty folder removes the choice, so screenshotFolder() falls back to the profile's
    // default. Any other is stored as an absolute path, so it does not shift when the phone is
    // next started from another working directory.
    if (folder.isEmpty())
        settings.remove(kFolderKey);
    else
        settings.setValue(kFolderKey, QDir(folder).absolutePath());
    // Written out before the label is refreshed, since showScreenshotFolder() reads the file
    // through a QSettings of its own.
    settings.sync();
    showScreenshotFolder();
}

void SimulatorPanel::showScreenshotFolder()
{
    // The label is null until makePhoneTools() has created it.
    if (m_pFolderLabel)
        m_pFolderLabel->setText(u"截图保存到: %1"_s.arg(QDir::toNativeSeparators(screenshotFolder())));
}

void SimulatorPanel::chooseScreenshotFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, u"截图保存到"_s, screenshotFolder());
    // Cancelling the dialog gives an empty string. Passing that on would reset the folder to the
    // default, so it is dropped here.
    if (!dir.isEmpty())
        setScreenshotFolder(dir);
}

QString SimulatorPanel::saveScreenshot()
{
    // Only the phone's screen is grabbed, without the panel beside it.
    QWidget* screen = AutomationWidgets::phoneScreen();
    if (!screen) {
        showStatus(u"没有手机屏幕"_s);
        return {};
    }
    const QString folder = screenshotFolder();
    // mkpath() also succeeds when the folder is already there, so this fails only when it cannot
    // be created.
    if (!QDir().mkpath(folder)) {
        showStatus(u"截图保存失败: 无法创建 %1"_s.arg(folder));
        return {};
    }
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString file = QDir(folder).filePath(u"tumopay-%1.png"_s.arg(stamp));
    // The stamp has a resolution of one second. A second screenshot within that second gets the
    // suffix -2, a third -3, and no existing file is overwritten.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QDir(folder).filePath(u"tumopay-%1-%2.png"_s.arg(stamp).arg(n));
    if (!AutomationWidgets::grab(screen).save(file, "PNG")) {
        showStatus(u"截图保存失败: %1"_s.arg(file));
        return {};
    }
    showStatus(u"截图已保存: %1"_s.arg(file));
    // Logged only after the file has been written; the failure paths above report to the status
    // line alone.
    EventLog::report(EventLog::Kind::Phone, u"截图已保存 %1"_s.arg(file), {{u"path"_s, file}});
    return file;
}
