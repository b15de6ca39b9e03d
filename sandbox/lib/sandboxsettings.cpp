/*
 * Converts the settings to and from JSON, checks them, and loads and saves them as a file. Two
 * tables tie JSON keys to members, and both toJson() and applyAll() walk them, so most fields are
 * handled in one place; the few with rules of their own are written out in each. load() applies a
 * file on top of the defaults through apply(), which changes nothing unless every key passes.
 */
#include "sandbox/lib/sandboxsettings.h"

#include "core/common/jsonobjectfile.h"

#include <QJsonDocument>
#include <QSaveFile>

namespace {

// One whole-number setting: its JSON key, the member it fills and the smallest value accepted. The
// pointer to member lets one loop read or write the field in any SandboxSettings object.
struct IntField
{
    const char* key;
    int SandboxSettings::*member;
    int min;
};

// A row here is enough for a new int setting to be written, read and checked. Only the lower bound
// is listed: threads refuses 1 and takes 2, while a minimum of 0 lets zero through.
const IntField kIntFields[] = {
    {"listenPort", &SandboxSettings::listenPort, 0},
    {"threads", &SandboxSettings::threads, 2},
    {"listenBacklog", &SandboxSettings::listenBacklog, 16},
    {"maxConnections", &SandboxSettings::maxConnections, 16},
    {"maxConnectionsPerPeer", &SandboxSettings::maxConnectionsPerPeer, 1},
    {"requestDeadlineSeconds", &SandboxSettings::requestDeadlineSeconds, 1},
    {"keepAliveIdleSeconds", &SandboxSettings::keepAliveIdleSeconds, 1},
    {"keepAliveMaxRequests", &SandboxSettings::keepAliveMaxRequests, 1},
    {"maxQueuedRequests", &SandboxSettings::maxQueuedRequests, 1},
    {"pairingTimeWindowSeconds", &SandboxSettings::pairingTimeWindowSeconds, 1},
    {"announcementTtlSeconds", &SandboxSettings::announcementTtlSeconds, 1},
    {"orderAnswerTimeoutSeconds", &SandboxSettings::orderAnswerTimeoutSeconds, 1},
    {"orderConfirmTimeoutSeconds", &SandboxSettings::orderConfirmTimeoutSeconds, 1},
    {"payeeListSeconds", &SandboxSettings::payeeListSeconds, 1},
    {"sessionIdleSeconds", &SandboxSettings::sessionIdleSeconds, 1},
    {"otpValiditySeconds", &SandboxSettings::otpValiditySeconds, 1},
    {"otpResendSeconds", &SandboxSettings::otpResendSeconds, 0},
    {"otpMaxAttempts", &SandboxSettings::otpMaxAttempts, 1},
    {"loginMaxFailures", &SandboxSettings::loginMaxFailures, 1},
    {"loginLockSeconds", &SandboxSettings::loginLockSeconds, 0},
    {"passwordHashIterations", &SandboxSettings::passwordHashIterations, 1000},
    {"signMaxAgeSeconds", &SandboxSettings::signMaxAgeSeconds, 0},
    {"signMaxSkewSeconds", &SandboxSettings::signMaxSkewSeconds, 0},
    {"withdrawMaxFailures", &SandboxSettings::withdrawMaxFailures, 1},
    {"historyPageSize", &SandboxSettings::historyPageSize, 1},
};

struct BoolField
{
    const char* key;
    bool SandboxSettings::*member;
};

// Like the table above, but without a range, as applyAll() only asks for a JSON boolean.
const BoolField kBoolFields[] = {
    {"tls", &SandboxSettings::tls},
    {"sandboxMode", &SandboxSettings::sandboxMode},
    {"allowNonLoopbackListen", &SandboxSettings::allowNonLoopbackListen},
    {"logRequests", &SandboxSettings::logRequests},
    {"acceptZeroPosition", &SandboxSettings::acceptZeroPosition},
    {"seedDemoData", &SandboxSettings::seedDemoData},
};

} // namespace

// Every key written here must be known to applyAll(), which rejects unknown ones; otherwise a
// saved file could not be loaded again.
QJsonObject SandboxSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("listenHost"), listenHost);
    o.insert(QStringLiteral("demoDataFile"), demoDataFile);
    for (const auto& f : kIntFields)
        o.insert(QLatin1String(f.key), this->*f.member);
    for (const auto& f : kBoolFields)
        o.insert(QLatin1String(f.key), this->*f.member);
    o.insert(QStringLiteral("pairingDistanceMeters"), pairingDistanceMeters);
    // JSON numbers are doubles, exact for whole numbers up to 2^53, about 9e15. The 1e15 ceiling
    // in applyAll() stays below that.
    o.insert(QStringLiteral("transferLimitFen"), double(transferLimitFen));
    return o;
}

std::optional<QString> SandboxSettings::apply(const QJsonObject& o)
{
    // All or nothing: a bad key leaves the settings as they were.
    SandboxSettings next = *this;
    // applyAll() assigns fields as it goes, so an error at the third key would leave the first two
    // changed; here only the copy suffers.
    if (auto error = next.applyAll(o))
        return error;
    *this = next;
    return std::nullopt;
}

// Returns the first error, or nullopt when all keys pass. Keys that are absent keep their present
// values. It changes this object even when it fails, so it is to be called through apply().
std::optional<QString> SandboxSettings::applyAll(const QJsonObject& o)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        bool known = false;
        if (key == QLatin1String("listenHost")) {
            // The host must not be empty, whereas demoDataFile below may be.
            if (!v.isString() || v.toString().isEmpty())
                return QStringLiteral("setting listenHost must be a non-empty text");
            listenHost = v.toString();
            known = true;
        }
        for (const auto& f : kIntFields) {
            if (key != QLatin1String(f.key))
                continue;
            known = true;
            // toInt() gives 0 for a fraction or a number beyond int, so comparing it with the
            // double catches both: 2.5 differs from 0 and is refused. Without this, 2.5 would pass
            // as 0 wherever the minimum is 0.
            if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() < f.min)
                return QStringLiteral("setting %1 must be a whole number of at least %2").arg(key).arg(f.min);
            this->*f.member = v.toInt();
        }
        for (const auto& f : kBoolFields) {
            if (key != QLatin1String(f.key))
                continue;
            known = true;
            // There is no conversion: 1 or "true" is refused.
            if (!v.isBool())
                return QStringLiteral("setting %1 must be true or false").arg(key);
            this->*f.member = v.toBool();
        }
        if (key == QLatin1String("demoDataFile")) {
            if (!v.isString())
                return QStringLiteral("setting demoDataFile must be a text");
            demoDataFile = v.toString();
            known = true;
        }
        if (key == QLatin1String("pairingDistanceMeters")) {
            known = true;
            if (!v.isDouble() || v.toDouble() < 1.0 || v.toDouble() > 100000.0)
                return QStringLiteral("setting pairingDistanceMeters must lie between 1 and 100000");
            pairingDistanceMeters = v.toDouble();
        }
        if (key == QLatin1String("transferLimitFen")) {
            known = true;
            if (!v.isDouble() || v.toDouble() < 1.0 || v.toDouble() > 1e15)
                return QStringLiteral("setting transferLimitFen must be a positive amount in fen");
            // A fraction is cut off, so 1000.9 becomes 1000; the lower bound of 1.0 keeps the
            // result from reaching 0.
            transferLimitFen = qint64(v.toDouble());
        }
        // An unknown key is an error, so a misspelt setting is reported instead of silently
        // keeping its old value.
        if (!known)
            return QStringLiteral("unknown setting %1").arg(key);
    }
    // The table has no upper bounds, so the port's is checked here, on the value held after all
    // keys are applied.
    if (listenPort > 65535)
        return QStringLiteral("setting listenPort must lie between 0 and 65535");
    return std::nullopt;
}

// Gives nullopt when the file cannot be read, is not a JSON object or holds a bad setting; the
// last case puts the file name before the message from apply().
std::optional<SandboxSettings> SandboxSettings::load(const QString& file, QString* error)
{
    const auto read = JsonObjectFile::read(file, QStringLiteral("cannot read settings %1: %2"),
                                           QStringLiteral("settings %1 are not a JSON object: %2"), error);
    if (!read)
        return std::nullopt;
    // Starts from the defaults, so a file need only list what differs.
    SandboxSettings s;
    if (const auto bad = s.apply(*read)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, *bad);
        return std::nullopt;
    }
    return s;
}

// QSaveFile writes to a temporary file and replaces the target on commit(), so a failed save
// leaves the earlier file as it was.
bool SandboxSettings::save(const QString& file, QString* error) const
{
    QJsonObject o = toJson();
    o.remove(QStringLiteral("tls"));   // chosen per start on the command line
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    // A failed write() also surfaces here, because QSaveFile remembers the error and refuses to
    // commit.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
