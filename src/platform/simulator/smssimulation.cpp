/*
 * Adds the inbox control and two asynchronous automation commands that read login codes back from
 * the sandbox bank. The text message command goes through the shared inbox, so what it fetches
 * also appears in the panel. The picture code command asks the bank directly and keeps nothing.
 * Both answer through the reply callback once the result is in.
 */
#include "platform/simulator/smssimulation.h"

#include "platform/automation/automationserver.h"
#include "platform/simulator/sandboxtools.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/smsinbox.h"
#include "platform/simulator/smsinboxcontrol.h"

#include <QCoreApplication>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

void SmsSimulation::install()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before registering, so the control and the commands are added once.
    installed = true;
    // Below the phone's own controls: a tester shakes and moves far more often.
    Simulator::addControlFactory([](QWidget* parent) { return new SmsInboxControl(parent); }, 10);
    AutomationServer::registerAsyncCommand(u"sms"_s, &SmsSimulation::smsCommand);
    AutomationServer::registerAsyncCommand(u"vcode"_s, &SmsSimulation::vcodeCommand);
}

void SmsSimulation::smsCommand(const QJsonObject&, const Reply& reply)
{
    SmsInbox::shared().refresh([reply](const QString& error) {
        // The last known message is returned even when this refresh failed; the error is reported
        // only if the inbox is empty. A caller waiting for a new message can compare sentAt or
        // count with an earlier reply, for example count going from 2 to 3.
        const auto last = SmsInbox::shared().lastMessage();
        if (!last) {
            reply(AutomationServer::error(error.isEmpty() ? u"no text message for this phone yet"_s : error));
            return;
        }
        reply(AutomationServer::ok({{u"mobile"_s, last->mobile},
                                    {u"text"_s, last->text},
                                    {u"sentAt"_s, double(last->sentAt)},
                                    {u"count"_s, int(SmsInbox::shared().messages().size())}}));
    });
}

void SmsSimulation::vcodeCommand(const QJsonObject&, const Reply& reply)
{
    const QString session = SandboxTools::sessionId();
    QUrlQuery query;
    query.addQueryItem(u"session"_s, session);
    const QUrl url = SandboxTools::toolUrl(u"vcode"_s, query);
    // With a tool address but no session there is nothing to ask for, so the reply comes at once.
    // Without an address the call goes on to getJson(), and its error becomes the reply.
    if (!url.isEmpty() && session.isEmpty()) {
        reply(AutomationServer::error(u"this phone has no session with the bank yet (no picture loaded)"_s));
        return;
    }
    // The function is static and has no object of its own, so the application serves as the
    // context for the request.
    SandboxTools::getJson(url, QCoreApplication::instance(),
                          [reply](const std::optional<QJsonObject>& answer, const QString& error) {
                              // A failed request, a missing field and an empty code all end up as
                              // an empty string here, and the error text tells them apart.
                              const QString code = answer ? answer->value(u"vcode"_s).toString() : QString();
                              if (code.isEmpty())
                                  reply(AutomationServer::error(
                                      error.isEmpty() ? u"the bank has served this phone no picture code yet"_s : error));
                              else
                                  reply(AutomationServer::ok({{u"vcode"_s, code}}));
                          });
}
