#pragma once

#include "soundplayer.h"

#include <QString>
#include <memory>

// One registered sound: its resource file name (the record's key), its play
// count and the player loaded with the file, stopped when the record goes.
// Created, used and destroyed on the sound worker.
class ZQAudioPlayObj final
{
public:
    ZQAudioPlayObj(const QString& name, std::unique_ptr<SoundPlayer> player);
    ~ZQAudioPlayObj();
    ZQAudioPlayObj(const ZQAudioPlayObj&) = delete;
    ZQAudioPlayObj& operator=(const ZQAudioPlayObj&) = delete;

    const QString& name() const { return m_name; }
    int playCount() const { return m_playCount; }
    void setPlayCount(int count) { m_playCount = count; }
    SoundPlayer* playEngin() const { return m_playEngin.get(); }

private:
    QString m_name;
    int m_playCount = 1;
    std::unique_ptr<SoundPlayer> m_playEngin;
};
