/*
 * Keeps one installation's preferences and folders under a single directory, with one current
 * profile per process. current() opens the default directory on first use, and
 * setCurrentDirectory() switches to another. Preferences live in an ini file that is synced after
 * each write made through the setters here, and the simulated hardware address is stored among
 * them.
 */
#include "core/common/profile.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {
const QString kHardwareAddressKey = QStringLiteral("SimulatedHardwareAddress");

// Six bytes written as "%02X:…"; anything else reads as nothing.
QByteArray parseAddress(const QString& text)
{
    // Six pairs of digits and five colons make 17 characters.
    if (text.size() != 17)
        return {};
    QByteArray bytes;
    // Pairs start at 0, 3, 6, 9, 12 and 15; the character before each, from the second on, must be
    // a colon.
    for (qsizetype i = 0; i < 17; i += 3) {
        if (i > 0 && text.at(i - 1) != u':')
            return {};
        bool ok = false;
        const uint value = text.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

std::unique_ptr<Profile>& instance()
{
    static std::unique_ptr<Profile> p;
    return p;
}
} // namespace

Profile::Profile(QString dir) : m_dir(std::move(dir))
{
    // The folder is made first, so that the ini file has a place to be written.
    QDir().mkpath(m_dir);
    m_settings = std::make_unique<QSettings>(QDir(m_dir).filePath(QStringLiteral("preferences.ini")),
                                             QSettings::IniFormat);
}

Profile& Profile::current()
{
    if (!instance())
        instance().reset(new Profile(defaultDirectory()));
    return *instance();
}

void Profile::setCurrentDirectory(const QString& dir)
{
    // The previous profile is destroyed here, so a reference from an earlier current(), or to its
    // preferences, must not be used afterwards.
    instance().reset(new Profile(QDir(dir).absolutePath()));
}

QString Profile::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/tumopay/profile");
}

// Creates the folder with any missing parents; one that already exists is left as it is.
static QString ensure(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

QString Profile::documentsPath() const { return ensure(m_dir + QStringLiteral("/Documents")); }
QString Profile::libraryPath() const { return ensure(m_dir + QStringLiteral("/Library")); }
QString Profile::cookiesPath() const { return m_dir + QStringLiteral("/cookies.txt"); }

QSettings& Profile::preferences() { return *m_settings; }

QString Profile::preferenceString(const QString& key) const
{
    return m_settings->value(key).toString();
}

bool Profile::hasPreference(const QString& key) const { return m_settings->contains(key); }

void Profile::setPreference(const QString& key, const QVariant& value)
{
    // A write made directly through preferences() does not get the sync that follows here;
    // synchronize() is there for that.
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Profile::removePreference(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void Profile::synchronize() { m_settings->sync(); }

QByteArray Profile::hardwareAddress()
{
    const QByteArray stored = parseAddress(preferenceString(kHardwareAddressKey));
    // A missing or malformed stored address parses to no bytes, and a new one is then made and
    // stored over it.
    if (stored.size() == 6)
        return stored;
    QByteArray address(6, '\0');
    for (char& byte : address)
        byte = char(QRandomGenerator::system()->bounded(256));
    // Locally administered (bit 1 set), unicast (bit 0 clear): an address no
    // maker assigns, so it never stands for a real interface.
    address[0] = char((quint8(address[0]) & 0xFC) | 0x02);
    // Written as colon-separated pairs, the form parseAddress() accepts, so the next call returns
    // the same address.
    setPreference(kHardwareAddressKey, QString::fromLatin1(address.toHex(':').toUpper()));
    return address;
}
