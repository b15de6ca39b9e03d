#pragma once

#include <QJsonObject>
#include <functional>

// What the simulator adds for the login against the sandbox bank: the SMS
// inbox in the panel, and the automation commands {"cmd":"sms"} (the
// newest text message of this phone's customer) and {"cmd":"vcode"} (the
// picture code the bank served this phone last), so that scripts and tests
// log in through the screen as a person would.
class SmsSimulation final
{
public:
    using Reply = std::function<void(const QJsonObject&)>;

    // Once per process; later calls do nothing.
    static void install();

    static void smsCommand(const QJsonObject& request, const Reply& reply);
    static void vcodeCommand(const QJsonObject& request, const Reply& reply);
};
