#pragma once

#include "core/common/notificationcenter.h"
#include "core/shake/shakedetector.h"
#include "platform/audio/zqaudioplaydelegate.h"
#include "platform/audio/zqaudioplaymanager.h"
#include "widgets/base/zqcallbackcontroller.h"

#include <memory>

// The base of the screens the user shakes: it turns the accelerometer's
// samples into "shake recognised" (start sound, handleGravityAnimation) and
// "shake over" (handleSuccessGravity, by default a location search), hands
// the location engine's two notifications to its hooks, and plays the cues.
// A new screen is the receiver of the samples at once.
class GravityViewController : public ZQCallBackController, public ZQAudioPlayDelegate
{
    Q_OBJECT
public:
    static constexpr double kSampleInterval = 1.0 / 15.0;

    explicit GravityViewController(QObject* parent = nullptr);
    ~GravityViewController() override;

    // Makes delegate the one receiver of accelerometer samples; with null,
    // this screen gives the samples up (a screen that no longer has them
    // takes them from nobody). The detection state is kept either way.
    void setGravityDelegate(GravityViewController* delegate);
    bool isGravityReceiver() const;

    void playStartAudio();
    void playSuccessAudio();
    void playAudioName(const QString& name);

    // Hooks, on the main thread.
    // A shake was recognised; the start sound has been requested.
    virtual void handleGravityAnimation() {}
    // The phone came to rest after a shake: asks the location engine for a
    // position. Screens check their own input first and call this for one.
    virtual void handleSuccessGravity();
    // The location engine announced a position: notification.object holds
    // the QGeoCoordinate.
    virtual void handleLocationSuccess(const Notification& notification) {}
    virtual void handleLocationFail() {}

    // Feeds one sample, as the accelerometer does for the receiver.
    void accelerometerDidAccelerate(const AccelerationSample& sample);

    const ShakeDetector& detector() const { return *m_pDetector; }
    ZQAudioPlayManager* curAudioPlayManager() const { return m_pCurAudioPlayManager.get(); }

    // Lets the location engine show its services-off alert as a ZQAlertView;
    // the program calls this once at start.
    static void installLocationAlert();

private:
    std::unique_ptr<ZQAudioPlayManager> m_pCurAudioPlayManager;
    std::unique_ptr<ShakeDetector> m_pDetector;
};
