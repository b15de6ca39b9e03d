/*
 * Takes ownership of a sound's player and stops it before it is deleted.
 */
#include "zqaudioplayobj.h"

ZQAudioPlayObj::ZQAudioPlayObj(const QString& name, std::unique_ptr<SoundPlayer> player)
    : m_name(name)
    , m_playEngin(std::move(player))
{
}

ZQAudioPlayObj::~ZQAudioPlayObj()
{
    if (m_playEngin)
        m_playEngin->stop();
}
