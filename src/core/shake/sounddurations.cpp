/*
 * Reads a JSON object of sound names and lengths into a hash for lookup by name. Loading passes
 * the file's bytes to the parser, and one bad entry rejects the whole table, so a caller never
 * gets a partial one.
 */
#include "sounddurations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

std::optional<SoundDurations> SoundDurations::parse(QByteArrayView json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    // Broken JSON gives a null document, so syntax errors and valid JSON of another shape both end
    // here.
    if (!doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : u"not a JSON object"_s;
        return std::nullopt;
    }
    SoundDurations table;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The default of -1 lets one test reject both non-numbers and negative lengths; 0 is
        // accepted.
        const double ms = it.value().toDouble(-1.0);
        if (ms < 0) {
            if (error)
                *error = u"no length in milliseconds for \"%1\""_s.arg(it.key());
            return std::nullopt;
        }
        // Rounds to the nearest millisecond: 812.5 is stored as 813.
        table.m_ms.insert(it.key(), int(ms + 0.5));
    }
    return table;
}

std::optional<SoundDurations> SoundDurations::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"cannot read %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<int> SoundDurations::durationMs(const QString& name) const
{
    const auto it = m_ms.constFind(name);
    if (it == m_ms.constEnd())
        return std::nullopt;
    return *it;
}
