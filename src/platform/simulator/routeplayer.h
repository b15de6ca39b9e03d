#pragma once

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QIODevice;
class QNmeaPositionInfoSource;
class QGeoPositionInfo;

// Moves the simulated phone: a walk from where it is, in a direction at a
// speed, or the replay of a recorded route (NMEA sentences, or CSV rows
// "lat,lon[,seconds]") through Qt's NMEA position source at the pace of its
// time stamps. Each step sets the simulator's position, so the location
// engine sees it as it sees a position set by hand.
class RoutePlayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutePlayer)
public:
    enum class Mode { Stopped, Walking, Replaying };
    Q_ENUM(Mode)

    static RoutePlayer& shared();

    // bearing: degrees clockwise from north; speed: metres a second (> 0).
    // Returns the error, or "".
    QString walk(double bearingDegrees, double metresPerSecond);
    // Returns the error (no such file, no fix in it), or "".
    QString replay(const QString& file);
    void stop();

    Mode mode() const { return m_mode; }
    double bearing() const { return m_bearing; }
    double speed() const { return m_speed; }
    QString routeFile() const { return m_file; }
    int fixesPlayed() const { return m_fixes; }
    // One line for the simulator ("步行: 向北 1.4 m/s", "回放 a.nmea: 3 个位置").
    QString describe() const;

    // The NMEA of CSV rows "lat,lon[,seconds]" (a header row and blank rows
    // are skipped), one RMC sentence a row; none when a row is not a
    // position. Rows without seconds are a second apart.
    static std::optional<QByteArray> nmeaFromCsv(const QByteArray& csv, QString* error = nullptr);
    static QByteArray rmcSentence(const QGeoCoordinate& where, qint64 secondsFromStart);

    static constexpr int kWalkTickMs = 1000;
    // A replay ends when no fix came for this long beyond its longest pause.
    static constexpr int kReplayIdleMs = 3000;

Q_SIGNALS:
    void changed();

private:
    RoutePlayer();
    ~RoutePlayer() override;
    void walkStep();
    void onReplayFix(const QGeoPositionInfo& info);
    void finishReplay();
    void setMode(Mode mode);

    Mode m_mode = Mode::Stopped;
    double m_bearing = 0;
    double m_speed = 0;
    QString m_file;
    int m_fixes = 0;
    QTimer m_walkTimer;
    QElapsedTimer m_sinceStep;
    QTimer m_idleTimer;
    std::unique_ptr<QNmeaPositionInfoSource> m_source;
    std::unique_ptr<QIODevice> m_device;
};
