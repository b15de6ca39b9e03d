#pragma once

#include <QString>

// Listener of a registered sound's player events, delivered on the
// listener's own thread. Every operation is optional.
class ZQAudioPlayDelegate
{
public:
    virtual ~ZQAudioPlayDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(const QString& name, bool successfully) {}
    virtual void audioPlayerDecodeErrorDidOccur(const QString& name, const QString& error) {}
};
