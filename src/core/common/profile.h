#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The installation's own storage: persistent preferences, documents and
// library folders and the cookie store all live under one profile folder, so
// that two processes with two profiles are two phones.
class Profile final
{
public:
    // The process-wide profile; set once at start (tests may reset it).
    static Profile& current();
    static void setCurrentDirectory(const QString& dir);

    // Default when no --profile is given: a per-user folder.
    static QString defaultDirectory();

    QString directory() const { return m_dir; }
    QString documentsPath() const;   // created on demand
    QString libraryPath() const;     // created on demand
    QString cookiesPath() const;

    // Persistent preferences (keys exactly as the system names them); every
    // write goes to storage at once.
    QSettings& preferences();
    QString preferenceString(const QString& key) const;
    bool hasPreference(const QString& key) const;
    void setPreference(const QString& key, const QVariant& value);
    void removePreference(const QString& key);
    void synchronize();

    // The hardware address of this profile's simulated phone: six bytes, a
    // random locally administered unicast address made at the first call and
    // kept in the preferences, so that every profile is a phone of its own.
    QByteArray hardwareAddress();

private:
    explicit Profile(QString dir);
    QString m_dir;
    std::unique_ptr<QSettings> m_settings;
};
