#pragma once

#include <QObject>
#include <QString>

// One loaded sound that can be played, stopped and repeated. It lives on the
// sound worker; isPlaying() may be asked from any thread.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // How many times the sound repeats after its first play.
    virtual void setNumberOfLoops(int loops) = 0;

Q_SIGNALS:
    void finished(bool successfully);
    void decodeError(const QString& message);
};
