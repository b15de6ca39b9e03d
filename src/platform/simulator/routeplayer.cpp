/*
 * Moves the simulated position in LocationServices, either from a timer that steps along a bearing
 * or from the fixes Qt's NMEA source plays back. CSV input is first turned into RMC sentences, so
 * both file formats share one replay path. walk and replay check their input before they call
 * stop, so a refused request leaves the running route alone. stop clears the timers and the source
 * whichever mode was active, and changes of mode and position are announced by changed, after
 * which observers read the state again.
 */
#include "platform/simulator/routeplayer.h"

#include "core/common/eventlog.h"
#include "platform/location/locationservices.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
QString compass(double bearing)
{
    static const QString names[] = {u"北"_s, u"东北"_s, u"东"_s, u"东南"_s, u"南"_s, u"西南"_s, u"西"_s, u"西北"_s};
    // Adding 360 after the inner fmod lifts negative bearings: -45 becomes 315, sector 7,
    // northwest. The final % 8 closes the circle: 350 / 45 rounds to 8, which is north again.
    const int sector = int(std::lround(std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0) / 45.0)) % 8;
    return names[sector];
}

// ddmm.mmmm / dddmm.mmmm and the hemisphere letter.
QByteArray nmeaAngle(double degrees, int degreeDigits, char positive, char negative)
{
    // The sign goes into the letter alone: latitude -33.5 gives whole 33 and minutes 30, printed
    // as "3330.0000,S". Padding keeps the fixed width, so 5 minutes become "05.0000".
    const double a = std::fabs(degrees);
    int whole = int(a);
    double minutes = (a - whole) * 60.0;
    if (minutes >= 59.99995) {   // would print as 60.0000
        minutes = 0;
        ++whole;
    }
    return QByteArray::number(whole).rightJustified(degreeDigits, '0')
        + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0') + ',' + (degrees < 0 ? negative : positive);
}
// The longest pause between two time stamps of the sentences, so that a
// replay is not taken for ended while it waits for its next fix.
qint64 longestGapMs(const QByteArray& nmea)
{
    qint64 longest = 0;
    std::optional<qint64> last;
    for (const QByteArray& line : nmea.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        const QByteArray type = fields.value(0);
        // Only the end of the type is compared, so the talker does not matter: $GPRMC and $GNRMC
        // both count.
        if (!type.startsWith('$') || !(type.endsWith("RMC") || type.endsWith("GGA")) || fields.size() < 2)
            continue;
        const QTime t = QTime::fromString(QString::fromLatin1(fields.at(1).left(6)), u"HHmmss"_s);
        if (!t.isValid())
            continue;
        const qint64 ms = t.msecsSinceStartOfDay();
        // Modulo one day, a route across midnight is measured rightly: from 23:59:50 to 00:00:10
        // the difference is -86,380,000 ms, which becomes 20,000. Equal stamps, such as the RMC
        // and GGA of one fix, are no pause.
        if (last && ms != *last)
            longest = std::max(longest, (ms - *last + 86'400'000) % 86'400'000);
        last = ms;
    }
    return longest;
}
} // namespace

RoutePlayer& RoutePlayer::shared()
{
    // Made on first use and never deleted, so a reference to it stays valid until the process
    // ends.
    static RoutePlayer* player = new RoutePlayer();
    return *player;
}

RoutePlayer::RoutePlayer()
{
    m_walkTimer.setInterval(kWalkTickMs);
    connect(&m_walkTimer, &QTimer::timeout, this, &RoutePlayer::walkStep);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kReplayIdleMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &RoutePlayer::finishReplay);
}

RoutePlayer::~RoutePlayer() = default;

QString RoutePlayer::walk(double bearingDegrees, double metresPerSecond)
{
    // The finite test is needed besides the range: NaN makes both speed comparisons false and
    // would get through.
    if (!std::isfinite(bearingDegrees) || !std::isfinite(metresPerSecond) || metresPerSecond <= 0 || metresPerSecond > 1000)
        return u"the speed must be above 0 and at most 1000 m/s, the direction a number of degrees"_s;
    stop();
    // Brings the bearing into 0 up to 360, so -90 is kept and shown as 270.
    m_bearing = std::fmod(std::fmod(bearingDegrees, 360.0) + 360.0, 360.0);
    m_speed = metresPerSecond;
    m_sinceStep.start();
    m_walkTimer.start();
    setMode(Mode::Walking);
    EventLog::report(EventLog::Kind::Location, u"路线: %1"_s.arg(describe()),
                     {{u"route"_s, u"walk"_s}, {u"bearing"_s, m_bearing}, {u"speed"_s, m_speed}});
    return {};
}

void RoutePlayer::walkStep()
{
    // By the time that passed, not by the ticks: a busy machine skips some.
    const double seconds = double(m_sinceStep.restart()) / 1000.0;
    LocationServices& services = LocationServices::shared();
    // At 1.4 m/s a tick that comes after 2.5 s moves the phone 3.5 m. The start is read from the
    // services each time, so a position set by hand during a walk is where the walk goes on from.
    const QGeoCoordinate next = services.simulatedCoordinate().atDistanceAndAzimuth(m_speed * seconds, m_bearing);
    if (next.isValid())
        services.setSimulatedCoordinate(QGeoCoordinate(next.latitude(), next.longitude()));
    Q_EMIT changed();
}

std::optional<QByteArray> RoutePlayer::nmeaFromCsv(const QByteArray& csv, QString* error)
{
    QByteArray out;
    qint64 row = 0;
    int lineNo = 0;
    for (const QByteArray& raw : csv.split('\n')) {
        ++lineNo;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cells = line.split(',');
        bool latOk = false;
        bool lonOk = false;
        const double lat = cells.value(0).trimmed().toDouble(&latOk);
        const double lon = cells.value(1).trimmed().toDouble(&lonOk);
        if (!latOk || !lonOk) {
            // Only the very first line of the file may be a header. A line without numbers further
            // down is an error, even if nothing but comments stood before it.
            if (out.isEmpty() && row == 0 && lineNo == 1)
                continue;   // a header row
            if (error)
                *error = u"line %1 is not \"lat,lon[,seconds]\""_s.arg(lineNo);
            return std::nullopt;
        }
        const QGeoCoordinate where(lat, lon);
        // Without a third cell the count of rows accepted so far serves as the time, so the third
        // position is at 2 seconds. A given time is cut to whole seconds, 2.9 to 2.
        qint64 seconds = row;
        if (cells.size() > 2) {
            bool ok = false;
            const double s = cells.at(2).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(s) || s < 0 || s > 7 * 24 * 3600) {
                if (error)
                    *error = u"line %1: the seconds must be 0 to 604800"_s.arg(lineNo);
                return std::nullopt;
            }
            seconds = qint64(s);
        }
        if (!where.isValid()) {
            if (error)
                *error = u"line %1: latitude -90..90, longitude -180..180"_s.arg(lineNo);
            return std::nullopt;
        }
        out += rmcSentence(where, seconds);
        ++row;
    }
    if (out.isEmpty()) {
        if (error)
            *error = u"no position in the file"_s;
        return std::nullopt;
    }
    return out;
}

QByteArray RoutePlayer::rmcSentence(const QGeoCoordinate& where, qint64 secondsFromStart)
{
    // Any day will do: only the differences between time stamps count.
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Beyond a day the date field moves on too: 90000 seconds give 01:00:00 with the date 020124.
    const QDateTime at = base.addSecs(secondsFromStart);
    QByteArray body = "GPRMC," + at.toString(u"HHmmss.zz"_s).toLatin1().left(9) + ",A,"
        + nmeaAngle(where.latitude(), 2, 'N', 'S') + ',' + nmeaAngle(where.longitude(), 3, 'E', 'W') + ",0.0,0.0,"
        + at.toString(u"ddMMyy"_s).toLatin1() + ",,,A";
    // The NMEA checksum is the XOR of the bytes between $ and *, written as two hex digits, so a
    // sum of 10 is "0A".
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QString RoutePlayer::replay(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return u"cannot read %1: %2"_s.arg(file, f.errorString());
    const QByteArray data = f.readAll();
    QByteArray nmea = data;
    // The content decides the format, not the file's extension: a first character of $ means NMEA,
    // anything else is read as CSV.
    if (!data.trimmed().startsWith('$')) {
        QString error;
        const auto converted = nmeaFromCsv(data, &error);
        if (!converted)
            return u"%1: %2"_s.arg(QFileInfo(file).fileName(), error);
        nmea = *converted;
    }
    stop();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(nmea);
    buffer->open(QIODevice::ReadOnly);
    m_source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
    m_source->setDevice(buffer.get());
    // The source reads from the buffer without owning it, so the player has to keep the buffer
    // alive as long as the source.
    m_device = std::move(buffer);
    connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, this, &RoutePlayer::onReplayFix);
    connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, this, [this] { finishReplay(); });
    m_file = QFileInfo(file).absoluteFilePath();
    // Cleared here and not in stop, so the count can still be read after a replay has ended.
    m_fixes = 0;
    setMode(Mode::Replaying);
    EventLog::report(EventLog::Kind::Location, u"路线: 回放 %1"_s.arg(QFileInfo(file).fileName()),
                     {{u"route"_s, u"replay"_s}, {u"file"_s, m_file}});
    // A recording whose longest pause is 10 s gets 3 + 10 = 13 s of patience. The cap of an hour
    // also keeps the value within an int.
    m_idleTimer.setInterval(int(std::min<qint64>(kReplayIdleMs + longestGapMs(nmea), 3'600'000)));
    m_source->startUpdates();
    m_idleTimer.start();
    return {};
}

void RoutePlayer::onReplayFix(const QGeoPositionInfo& info)
{
    if (!info.coordinate().isValid())
        return;
    ++m_fixes;
    const QGeoCoordinate c = info.coordinate();
    LocationServices::shared().setSimulatedCoordinate(QGeoCoordinate(c.latitude(), c.longitude()));
    // Each valid fix starts the countdown anew, so finishReplay is reached by the timer only once
    // the fixes have dried up.
    m_idleTimer.start();
    Q_EMIT changed();
}

void RoutePlayer::finishReplay()
{
    if (m_mode != Mode::Replaying)
        return;
    EventLog::report(EventLog::Kind::Location, u"路线: 回放结束, %1 个位置"_s.arg(m_fixes),
                     {{u"route"_s, u"end"_s}, {u"fixes"_s, m_fixes}});
    stop();
}

void RoutePlayer::stop()
{
    m_walkTimer.stop();
    m_idleTimer.stop();
    if (m_source) {
        // Disconnected first, so that nothing the source emits while it stops comes back into the
        // player. The source goes before the buffer it reads from.
        m_source->disconnect(this);
        m_source->stopUpdates();
        m_source.reset();
    }
    m_device.reset();
    setMode(Mode::Stopped);
}

void RoutePlayer::setMode(Mode mode)
{
    // As walk and replay call stop first, going from one walk to the next still passes through
    // Stopped and is announced.
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

QString RoutePlayer::describe() const
{
    switch (m_mode) {
    case Mode::Walking:
        return u"步行: 向%1 (%2°) %3 m/s"_s.arg(compass(m_bearing)).arg(m_bearing, 0, 'f', 0).arg(m_speed, 0, 'g', 3);
    case Mode::Replaying:
        return u"回放 %1: %2 个位置"_s.arg(QFileInfo(m_file).fileName()).arg(m_fixes);
    case Mode::Stopped:
        break;
    }
    return u"停止"_s;
}
