/*
 * Finds the hardware address that the device identifiers are built on. Every request goes through
 * hardwareAddress(), which asks the test function if one is set, then the profile, and the machine
 * only when the source says so. The machine path reads the route table and Qt's interface list,
 * lets choose() pick a name and then reads that interface again by index. The test function and
 * the selected source are process-wide state, so a change to either affects all later calls.
 */
#include "core/security/primaryinterface.h"

#include "core/common/profile.h"

#include <QDebug>
#include <QFile>
#include <QNetworkInterface>

#include <net/if.h>

#include <algorithm>
#include <limits>

namespace {

std::function<std::optional<QByteArray>()>& testSource()
{
    static std::function<std::optional<QByteArray>()> source;
    return source;
}

PrimaryInterface::Source& currentSource()
{
    static PrimaryInterface::Source source = PrimaryInterface::Source::Profile;
    return source;
}

// The second test refuses an address whose six bytes are all zero; a single non-zero byte is
// enough to pass.
bool usable(const QByteArray& address)
{
    return address.size() == 6 && address.count('\0') != 6;
}

// Without the colons, "02:00:00:00:00:1F" becomes the six bytes 02 00 00 00 00 1F. An empty text
// gives an empty array, which usable() refuses.
QByteArray parseQtAddress(const QString& text)
{
    QString hex = text;
    hex.remove(u':');
    return QByteArray::fromHex(hex.toLatin1());
}

// The interface of the default route with the lowest metric; empty if none.
QString defaultRouteInterface(const QByteArray& routeTable)
{
    QString best;
    qlonglong bestMetric = std::numeric_limits<qlonglong>::max();
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        // Fields used: 0 interface, 1 destination, 3 flags in hex, 6 metric, 7 mask. The size
        // check keeps f.at(7) in range and drops the empty piece after the last newline.
        if (f.size() < 8)
            continue;
        bool okFlags = false;
        bool okMetric = false;
        const uint flags = f.at(3).toUInt(&okFlags, 16);
        const qlonglong metric = f.at(6).toLongLong(&okMetric);
        const bool up = okFlags && (flags & 0x1u);
        // A default route has both destination and mask zero, and flag bit 0x1 marks it as up.
        if (!up || !okMetric || f.at(1) != "00000000" || f.at(7) != "00000000")
            continue;
        // Strictly less keeps the earlier line on a tie: metrics 600, 100, 100 select the second
        // route.
        if (metric < bestMetric) {
            bestMetric = metric;
            best = QString::fromLatin1(f.at(0));
        }
    }
    return best;
}

void diagnose(const QString& line)
{
    qWarning().noquote() << line;
}

std::optional<QByteArray> readFromSystem()
{
    QFile route(QStringLiteral("/proc/net/route"));
    // An unreadable table counts as empty, so choose() falls back to name order instead of
    // failing.
    const QByteArray table = route.open(QIODevice::ReadOnly) ? route.readAll() : QByteArray();

    QList<PrimaryInterface::Candidate> candidates;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : all)
        candidates.append({i.name(), parseQtAddress(i.hardwareAddress()),
                           i.flags().testFlag(QNetworkInterface::IsLoopBack)});

    const QString name = PrimaryInterface::choose(table, candidates);
    const unsigned index = name.isEmpty() ? 0 : if_nametoindex(name.toLocal8Bit().constData());
    if (index == 0) {
        diagnose(QStringLiteral("Error: if_nametoindex error"));
        return std::nullopt;
    }
    const QByteArray address = parseQtAddress(QNetworkInterface::interfaceFromIndex(int(index)).hardwareAddress());
    if (!usable(address)) {
        // The interface went away or changed between the two looks.
        diagnose(QStringLiteral("Error: hardware address of %1 unreadable").arg(name));
        return std::nullopt;
    }
    return address;
}

} // namespace

QString PrimaryInterface::choose(const QByteArray& routeTable, const QList<Candidate>& candidates)
{
    const QString viaRoute = defaultRouteInterface(routeTable);
    for (const Candidate& c : candidates) {
        if (!viaRoute.isEmpty() && c.name == viaRoute && !c.loopback && usable(c.hardwareAddress))
            return c.name;
    }
    // Sorting a copy makes the fallback independent of the order in which the system lists its
    // interfaces.
    QList<Candidate> sorted = candidates;
    std::sort(sorted.begin(), sorted.end(), [](const Candidate& a, const Candidate& b) { return a.name < b.name; });
    for (const Candidate& c : sorted) {
        if (!c.loopback && usable(c.hardwareAddress))
            return c.name;
    }
    return {};
}

std::optional<QByteArray> PrimaryInterface::hardwareAddress()
{
    if (testSource())
        return testSource()();
    if (currentSource() == Source::Profile)
        return Profile::current().hardwareAddress();
    return readFromSystem();
}

QString PrimaryInterface::hardwareAddressText()
{
    const std::optional<QByteArray> a = hardwareAddress();
    // The test function and the profile are not filtered by usable(), so the length is checked
    // here before six bytes are indexed.
    if (!a || a->size() != 6)
        return {};
    QString text;
    for (qsizetype i = 0; i < 6; ++i) {
        if (i > 0)
            text += u':';
        // The quint8 step stops sign extension: where char is signed, byte 0x9A would otherwise
        // widen to FFFFFF9A.
        text += QStringLiteral("%1").arg(uint(quint8(a->at(i))), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void PrimaryInterface::setSource(Source source)
{
    currentSource() = source;
}

PrimaryInterface::Source PrimaryInterface::source()
{
    return currentSource();
}

void PrimaryInterface::setSourceForTesting(std::function<std::optional<QByteArray>()> source)
{
    testSource() = std::move(source);
}
