// The login against the sandbox bank in the simulator: the SMS inbox and
// its banner watch for a one-time password once the bank has sent one, and
// automation can read the text messages and the picture code.

#include "platform/simulator/smsinbox.h"
#include "platform/simulator/smssimulation.h"
#include "screens/login/loginhooks.h"

namespace {
const bool g_installed = [] {
    SmsSimulation::install();
    return true;
}();

const LoginHookRegistration g_watch(LoginHooks::Point::OneTimePasswordSent,
                                    [](const QString&) { SmsInbox::shared().watch(); });
} // namespace
