// The desk in the screenshot run: the whole window with its simulator panel
// (the event log filled), and the status bar on a mobile network and offline.

#include "core/common/eventlog.h"
#include "platform/network/networkstatusprobe.h"
#include "screens/shell/screenshotcatalog.h"

using namespace Qt::StringLiterals;

namespace {
void network(NetworkStatusProbe::Type type)
{
    NetworkStatusProbe::shared().setSimulatedType(type);
}

void backOnWiFi(AppDelegate&)
{
    NetworkStatusProbe::shared().clearSimulatedType();
}

const ScreenshotRegistration g_window(
    {u"desk_window"_s,
    [](AppDelegate&) {
        // What a short session leaves in the log.
        EventLog::report(EventLog::Kind::Request, u"发送请求 qryReceiveAccount"_s);
        EventLog::report(EventLog::Kind::Answer, u"应答 qryReceiveAccount: 000 (12 ms)"_s);
        EventLog::report(EventLog::Kind::Shake, u"摇一摇已识别"_s);
        EventLog::report(EventLog::Kind::Sound, u"播放声音 tumo_audio_start.mp3"_s);
        EventLog::report(EventLog::Kind::Location, u"定位成功 22.540012, 114.049987"_s);
    },
    {}},
    {true, {}});

const ScreenshotRegistration g_mobile({u"statusbar_mobile"_s, [](AppDelegate&) { network(NetworkStatusProbe::Mobile); }, {}},
                                      {false, &backOnWiFi});

const ScreenshotRegistration g_offline({u"statusbar_offline"_s, [](AppDelegate&) { network(NetworkStatusProbe::NoNetwork); }, {}},
                                       {false, &backOnWiFi});
} // namespace
