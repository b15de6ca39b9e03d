/*
 * Turns shaking into a location search with sound. Accelerometer samples reach the detector
 * through the shared source; a recognised shake plays the start sound and runs the animation
 * handler, and the end of the shake starts the location engine. The engine's outcome returns
 * separately, as a success or failure notification.
 */
#include "screens/common/gravityviewcontroller.h"

#include "platform/location/locationengine.h"
#include "platform/sensors/accelerometersource.h"
#include "widgets/zqalertview.h"

using namespace Qt::StringLiterals;

namespace {
// The name is also the key for asking whether the sound is playing, so playback and query must use
// the same constant.
const QString kStartAudio = u"tumo_audio_start.mp3"_s;
const QString kSuccessAudio = u"tumo_audio_end.mp3"_s;
const QString kLocationSuccess = u"TumoApp_Notice_Location_Success"_s;
const QString kLocationFail = u"TumoApp_Notice_Location_Fail"_s;
} // namespace

GravityViewController::GravityViewController(QObject* parent)
    : ZQCallBackController(parent)
    , m_pCurAudioPlayManager(std::make_unique<ZQAudioPlayManager>())
    , m_pDetector(std::make_unique<ShakeDetector>())
{
    m_pDetector->setStartSoundPlayingQuery([this]() { return m_pCurAudioPlayManager->isPlaying(kStartAudio); });
    connect(m_pDetector.get(), &ShakeDetector::shakeRecognised, this, [this]() {
        playStartAudio();
        handleGravityAnimation();
    });
    connect(m_pDetector.get(), &ShakeDetector::shakeEnded, this, [this]() { handleSuccessGravity(); });

    // Every shake screen hears the engine, visible or not; each decides by
    // its own state whether the search was its.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kLocationSuccess, [this](const Notification& n) { handleLocationSuccess(n); });
    center.addObserver(this, kLocationFail, [this](const Notification&) { handleLocationFail(); });

    AccelerometerSource::sharedAccelerometer().setUpdateInterval(kSampleInterval);
    // Samples are claimed on construction, not when the screen appears.
    setGravityDelegate(this);
}

GravityViewController::~GravityViewController()
{
    // The observers capture a bare this, so they must be removed before the object goes.
    NotificationCenter::defaultCenter().removeObserver(this);
    AccelerometerSource::sharedAccelerometer().releaseReceiver(this);
}

void GravityViewController::setGravityDelegate(GravityViewController* delegate)
{
    AccelerometerSource& source = AccelerometerSource::sharedAccelerometer();
    // Null gives up this screen's own claim; a different delegate set earlier was registered under
    // its own pointer.
    if (!delegate) {
        source.releaseReceiver(this);
        return;
    }
    // The guarded pointer drops samples that arrive after the delegate has been destroyed.
    source.setReceiver(delegate, [target = QPointer<GravityViewController>(delegate)](const AccelerationSample& s) {
        if (target)
            target->accelerometerDidAccelerate(s);
    });
}

bool GravityViewController::isGravityReceiver() const
{
    return AccelerometerSource::sharedAccelerometer().receiver() == this;
}

void GravityViewController::accelerometerDidAccelerate(const AccelerationSample& sample)
{
    m_pDetector->addSample(sample);
}

void GravityViewController::playStartAudio()
{
    playAudioName(kStartAudio);
}

void GravityViewController::playSuccessAudio()
{
    playAudioName(kSuccessAudio);
}

void GravityViewController::playAudioName(const QString& name)
{
    m_pCurAudioPlayManager->initAudio(name, this);
    m_pCurAudioPlayManager->startAudio(name);
}

void GravityViewController::handleSuccessGravity()
{
    // This only starts the search; its result arrives later in handleLocationSuccess or
    // handleLocationFail.
    LocationEngine::sharedLocationEngine().startLocationEngine();
}

void GravityViewController::installLocationAlert()
{
    // The engine is shared, so the presenter captures nothing and does not depend on this screen
    // staying alive.
    LocationEngine::sharedLocationEngine().setAlertPresenter([](const QString& message) {
        auto* alert = new ZQAlertView(u"确定"_s, QString(), message);
        alert->show();
    });
}
