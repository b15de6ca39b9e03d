#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>

// The lengths of the shipped sounds, in milliseconds, as the resource
// tooling records them in "durations.json" ({"name.mp3": ms, ...}).
class SoundDurations final
{
public:
    // The start sound's length when no table is at hand.
    static constexpr int kDefaultStartSoundMs = 800;

    static std::optional<SoundDurations> parse(QByteArrayView json, QString* error = nullptr);
    static std::optional<SoundDurations> load(const QString& path, QString* error = nullptr);

    // The length of the sound named name (file name with extension), or none.
    std::optional<int> durationMs(const QString& name) const;

private:
    QHash<QString, int> m_ms;
};
