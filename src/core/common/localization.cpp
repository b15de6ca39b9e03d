/*
 * Looks up display texts in a process-wide table that is filled from a JSON file at the first
 * lookup, or earlier by an explicit loadTable(). A key without a text comes back unchanged.
 */
#include "core/common/localization.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QHash<QString, QString>& table()
{
    static QHash<QString, QString> t;
    return t;
}
bool& loaded()
{
    static bool l = false;
    return l;
}
} // namespace

void Localization::loadTable(const QString& jsonPath)
{
    table().clear();
    QStringList candidates;
    if (!jsonPath.isEmpty())
        candidates << jsonPath;
    else
        candidates << QStringLiteral(":/localization/zh_CN.json")
                   << QStringLiteral(TUMOPAY_SOURCE_DIR "/resources/localization/zh_CN.json");
    for (const QString& path : candidates) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            table().insert(it.key(), it.value().toString());
        // The first file that opens decides; later candidates are not merged in.
        break;
    }
    // Set even when no file opened, so that lookups do not try the files again each time.
    loaded() = true;
}

QString ZQLocalizedString(const QString& key)
{
    if (!loaded())
        Localization::loadTable();
    const auto it = table().constFind(key);
    return it == table().constEnd() || it->isEmpty() ? key : *it;
}
