#pragma once

#include "platform/simulator/simulatorcontrol.h"

class QLabel;
class QListWidget;

// The simulator's SMS inbox: the text messages the sandbox bank sent to
// this phone's customer, newest first, and a button to look again. The
// list carries one-time passwords, so it stays out of screenshots.
class SmsInboxControl final : public SimulatorControl
{
    Q_OBJECT
public:
    explicit SmsInboxControl(QWidget* parent = nullptr);

private:
    void showMessages();

    QListWidget* m_pList;
    QLabel* m_pStatus;
};
