// The simulator panel and the registry features add their controls to.

#include "platform/automation/automationwidgets.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorpanel.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void controlAddedBeforeThePanelAppearsInIt();
    void factoryMakesAControlForEveryPanel();
    void screenshotButtonSavesTheScreenAtTwoX();
};

void TestSimulator::cleanup()
{
    Simulator::reset();
    AutomationWidgets::setPhoneScreen(nullptr);
}

void TestSimulator::controlAddedBeforeThePanelAppearsInIt()
{
    QPointer<QPushButton> shake = new QPushButton(QStringLiteral("摇一摇"));
    shake->setObjectName(QStringLiteral("shakeControl"));
    Simulator::addControl(shake);
    QVERIFY(!Simulator::panel());
    {
        SimulatorPanel panel;
        QCOMPARE(Simulator::panel(), &panel);
        QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("shakeControl")), shake.data());
        // Added while the panel exists: straight in.
        auto* network = new QLabel(QStringLiteral("网络"));
        Simulator::addControl(network);
        QCOMPARE(network->parentWidget(), &panel);
    }
    // The panel owned it.
    QVERIFY(!shake);
    QVERIFY(!Simulator::panel());
}

void TestSimulator::factoryMakesAControlForEveryPanel()
{
    SimulatorPanel first;
    int made = 0;
    Simulator::addControlFactory([&made](QWidget* parent) {
        ++made;
        auto* b = new QPushButton(QStringLiteral("位置"), parent);
        b->setObjectName(QStringLiteral("locationControl"));
        return b;
    });
    QCOMPARE(made, 1);
    QVERIFY(first.findChild<QPushButton*>(QStringLiteral("locationControl")));
    SimulatorPanel second;
    QCOMPARE(made, 2);
    QVERIFY(second.findChild<QPushButton*>(QStringLiteral("locationControl")));
}

void TestSimulator::screenshotButtonSavesTheScreenAtTwoX()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QWidget screen;
    screen.resize(320, 480);
    screen.show();
    AutomationWidgets::setPhoneScreen(&screen);
    SimulatorPanel panel;
    panel.show();
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("screenshotButton")), Qt::LeftButton);
    QDir::setCurrent(previous);

    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("tumopay-*.png")});
    QCOMPARE(files.size(), 1);
    QCOMPARE(QImage(dir.filePath(files.first())).size(), QSize(640, 960));
    QVERIFY(panel.findChild<QLabel*>(QStringLiteral("simulatorStatus"))->text().contains(files.first()));
}

QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
