#pragma once

#include "accelerationsample.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// A recorded accelerometer trace read from CSV: one sample a line with the
// columns x, y, z in g and optionally "sound" (1 while the start sound
// plays). A header line naming the columns may come first; empty lines and
// lines starting with '#' are skipped.
class ShakeTrace final
{
public:
    // Parses CSV text; on a malformed line returns none and says which.
    static std::optional<ShakeTrace> parse(QByteArrayView csv, QString* error = nullptr);
    static std::optional<ShakeTrace> load(const QString& path, QString* error = nullptr);

    const std::vector<AccelerationSample>& samples() const { return m_samples; }
    bool hasSoundColumn() const { return m_hasSound; }
    // Whether the start sound plays at sample index; false without the column.
    bool soundPlaying(size_t index) const;

private:
    std::vector<AccelerationSample> m_samples;
    std::vector<bool> m_sound;
    bool m_hasSound = false;
};
