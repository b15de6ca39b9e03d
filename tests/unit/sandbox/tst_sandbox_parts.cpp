// The sandbox bank's building blocks: body decoding, money texts, answers,
// signatures, the pairing index, PIN blocks, passwords, picture codes,
// settings and the TLS material.

#include "core/security/signencrypt.h"
#include "core/tree/xmltreebuilder.h"
#include "sandbox/lib/formbody.h"
#include "sandbox/lib/requestlog.h"
#include "sandbox/lib/masking.h"
#include "sandbox/lib/moneytext.h"
#include "sandbox/lib/pairingindex.h"
#include "sandbox/lib/passwordhasher.h"
#include "sandbox/lib/pincipher.h"
#include "sandbox/lib/sandboxclock.h"
#include "sandbox/lib/sandboxsettings.h"
#include "sandbox/lib/signaturechecker.h"
#include "sandbox/lib/tlsmaterial.h"
#include "sandbox/lib/vcodeimage.h"
#include "sandbox/lib/xmlwriter.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <random>

// Checks the sandbox's helper classes one at a time, without starting a server. Qt Test runs the
// private slots one by one, and a slot with a partner ending in _data runs once for each row that
// partner adds, reading its columns with QFETCH. The class has no fields, so the tests share
// nothing, and those that need files make their own temporary directory. Request signatures, PIN
// blocks and XML make a round trip through the core library's encoder or parser, and the pairing
// index is compared with a plain scan over the same points. The declaration here lets an optional
// amount serve as a column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestSandboxParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formBody_data();
    void formBody();
    void parseFen_data();
    void parseFen();
    void formatFen();
    void envelopeReadsBackThroughTheClientParser();
    void signature_data();
    void signature();
    void pairingMatchesBruteForce();
    void pairingEdges_data();
    void pairingEdges();
    void pairingKeepsNewestPerGroupAndPurges();
    void pairingAfterPurgesMatchesBruteForce_data();
    void pairingAfterPurgesMatchesBruteForce();
    void pinBlockRoundTrip_data();
    void pinBlockRoundTrip();
    void pinBlockRefusesNonBlocks_data();
    void pinBlockRefusesNonBlocks();
    void pinKeyPersistsOwnerOnly();
    void passwordHash();
    void pictureCode();
    void settings_data();
    void settings();
    void masking_data();
    void masking();
    void tlsMaterialChainsToItsAuthority();
    void formBodyLimits_data();
    void formBodyLimits();
    void logFieldsStayOneWord_data();
    void logFieldsStayOneWord();
};

// The rows sit on both sides of the limits that formBodyLimits passes, 8 characters for a name or
// value and 4 fields, so changing those numbers means changing the rows too. Both limits are
// inclusive.
void TestSandboxParts::formBodyLimits_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("within") << QByteArray("a=" + QByteArray(8, 'x') + "&b=1") << false;
    QTest::newRow("value at the limit") << QByteArray("a=" + QByteArray(8, 'x')) << false;
    QTest::newRow("value one over") << QByteArray("a=" + QByteArray(9, 'x')) << true;
    // These are 24 raw bytes but only 8 characters after decoding, so length has to be measured on
    // the decoded value.
    QTest::newRow("encoded value counts decoded") << QByteArray("a=%41%41%41%41%41%41%41%41") << false;
    QTest::newRow("name over") << QByteArray(QByteArray(9, 'n') + "=1") << true;
    // Eight characters take 24 bytes in UTF-8, so counting bytes would wrongly report this body as
    // too long.
    QTest::newRow("chinese counts characters") << QByteArray("a=张三李四王五赵六") << false;
    QTest::newRow("four fields") << QByteArray("a=1&b=2&c=3&d=4") << false;
    QTest::newRow("five fields") << QByteArray("a=1&b=2&c=3&d=4&e=5") << true;
    // Splitting at each ampersand gives nine parts, of which only two hold a field. Counting the
    // empty ones would pass the limit of 4.
    QTest::newRow("empty parts do not count") << QByteArray("&&a=1&&&&b=2&&") << false;
}

void TestSandboxParts::formBodyLimits()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, exceeds);
    QCOMPARE(FormBody::parse(body).exceeds(8, 4), exceeds);
}

// Each row gives a raw field and its exact logged form. Characters that could break or disguise a
// log line become visible escapes, while ordinary text in any script stays readable.
void TestSandboxParts::logFieldsStayOneWord_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << QStringLiteral("iphoneid8fa6") << QStringLiteral("iphoneid8fa6");
    QTest::newRow("empty") << QString() << QStringLiteral("-");
    QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("a\\x0ab");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("a\\x0d\\x09b");
    QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a\\x20b");
    // The backslash itself has to be escaped. Otherwise a field holding the four characters \x0a
    // would be logged just like a field holding a real newline.
    QTest::newRow("backslash doubled") << QStringLiteral("a\\x0a") << QStringLiteral("a\\\\x0a");
    QTest::newRow("delete and C1") << QStringLiteral("a\x7f\u0085b") << QStringLiteral("a\\x7f\\u0085b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\\u2028b\\u2029");
    QTest::newRow("bidi override") << QStringLiteral("a\u202eb") << QStringLiteral("a\\u202eb");
    QTest::newRow("chinese kept") << QStringLiteral("张三") << QStringLiteral("张三");
    QTest::newRow("surrogate pair kept") << QStringLiteral("a\U0001F600") << QStringLiteral("a\U0001F600");
    // Half a surrogate pair is not a character and has no valid UTF-8 form, so it is escaped,
    // whereas the full pair in the row above is kept.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringLiteral("\\ud800");
}

void TestSandboxParts::logFieldsStayOneWord()
{
    QFETCH(QString, field);
    QFETCH(QString, logged);
    QCOMPARE(RequestLog::escaped(field), logged);
    // The same field fills three places, so a space or line break that slipped through in any of
    // them would change the shape of the line.
    const QString line = RequestLog::line(QStringLiteral("T"), {field, field, field, QStringLiteral("000"), 0});
    QVERIFY(!line.contains(u'\n') && !line.contains(u'\r'));
    // The leading "T" and the five values make six words. For "a b", an unescaped space in three
    // places would give nine.
    QCOMPARE(line.split(u' ').size(), 6);
}

void TestSandboxParts::formBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The ampersand in front yields an empty part, which must be skipped without hiding the field
    // after it.
    QTest::newRow("leading ampersand") << QByteArray("&channelType=8&deviceID=x") << "channelType" << "8";
    QTest::newRow("utf-8 raw") << QByteArray("sname=张三&city=深圳") << "sname" << QStringLiteral("张三");
    // The body has to be split before it is decoded. Decoding first would turn this into
    // a=x&y=z&b=1, and the value of a would shrink to "x".
    QTest::newRow("encoded ampersand and equals") << QByteArray("a=x%26y%3Dz&b=1") << "a" << "x&y=z";
    // Usual form decoding turns a plus into a space; this parser leaves it alone, so only percent
    // sequences are decoded.
    QTest::newRow("plus stays plus") << QByteArray("a=1+2") << "a" << "1+2";
    QTest::newRow("encoded plus") << QByteArray("a=1%2B2") << "a" << "1+2";
    // No two hex digits follow the percent sign inside this value, so it stays as literal text
    // instead of being dropped or failing the parse.
    QTest::newRow("lone percent kept") << QByteArray("a=50%&b=1") << "a" << "50%";
    QTest::newRow("equals in value after the first") << QByteArray("a=b=c") << "a" << "b=c";
    QTest::newRow("first of two wins") << QByteArray("a=1&a=2") << "a" << "1";
    QTest::newRow("name without value") << QByteArray("ivrNo&a=1") << "ivrNo" << "";
    QTest::newRow("absent") << QByteArray("a=1") << "b" << "";
}

void TestSandboxParts::formBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // An absent name and a name without a value both compare equal to the empty string here, so
    // value() alone does not tell a caller which of the two it was.
    QCOMPARE(FormBody::parse(body).value(name), value);
}

// Amounts are whole hundredths, so "12.3" is 1230 and ".5" is 50. An empty optional means the text
// was refused, which differs from a valid zero.
void TestSandboxParts::parseFen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("fen");
    QTest::newRow("whole") << "12" << std::optional<qint64>(1200);
    QTest::newRow("trailing dot") << "12." << std::optional<qint64>(1200);
    QTest::newRow("one decimal") << "12.3" << std::optional<qint64>(1230);
    QTest::newRow("two decimals") << "12.34" << std::optional<qint64>(1234);
    QTest::newRow("leading dot") << ".5" << std::optional<qint64>(50);
    QTest::newRow("zero") << "0.00" << std::optional<qint64>(0);
    QTest::newRow("blanks around") << " 5 " << std::optional<qint64>(500);
    // A third decimal is refused rather than rounded or cut, so an amount is never changed
    // silently.
    QTest::newRow("three decimals") << "12.345" << std::optional<qint64>();
    QTest::newRow("negative") << "-1" << std::optional<qint64>();
    QTest::newRow("exponent") << "1e3" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("dot only") << "." << std::optional<qint64>();
    QTest::newRow("two dots") << "1.2.3" << std::optional<qint64>();
    // Unicode counts these as decimal digits too, so a check with QChar::isDigit would let them
    // through. Only ASCII digits may pass.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << std::optional<qint64>();
    QTest::newRow("too long") << "99999999999999999" << std::optional<qint64>();
}

void TestSandboxParts::parseFen()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, fen);
    QCOMPARE(MoneyText::parseFen(text), fen);
}

void TestSandboxParts::formatFen()
{
    QCOMPARE(MoneyText::format(0), QStringLiteral("0.00"));
    // The hundredths need padding to two places; without it 5 would come out as "0.5", ten times
    // the amount.
    QCOMPARE(MoneyText::format(5), QStringLiteral("0.05"));
    QCOMPARE(MoneyText::format(123456), QStringLiteral("1234.56"));
    // The sign has to be handled apart from the digits: -150 divided by 100 leaves -1 and a
    // remainder of -50, which printed separately would give two minus signs.
    QCOMPARE(MoneyText::format(-150), QStringLiteral("-1.50"));
}

void TestSandboxParts::envelopeReadsBackThroughTheClientParser()
{
    // The envelope leaves its responseBody element open, so what is written next lands under
    // Data/responseBody, and finish() closes what is still open.
    XmlWriter w = XmlWriter::envelope(QStringLiteral("000"), QString());
    w.begin(QStringLiteral("accList"));
    for (const QString& no : {QStringLiteral("A&B"), QStringLiteral("<C>"), QStringLiteral("D\x01")}) {
        w.begin(QStringLiteral("Element"));
        w.text(QStringLiteral("accountNum"), no);
        w.end();
    }
    // This closes accList. The element written next is therefore its sibling, which the path
    // Data/responseBody/empty below depends on.
    w.end();
    w.text(QStringLiteral("empty"), QString());
    const QByteArray xml = w.finish();
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const ParsedTree t = XmlTreeBuilder::parse(xml);
    QVERIFY2(t.ok(), qPrintable(t.error));
    QCOMPARE(t.tree.stringByKey(QStringLiteral("Data/errCode")), QStringLiteral("000"));
    // An empty message must still arrive as a text node, so that a reader can tell an empty
    // element from a missing one.
    QVERIFY(t.tree.getObjectByKey(QStringLiteral("Data/errMsg")).isText());
    QVERIFY(t.tree.getObjectByKey(QStringLiteral("Data/responseBody/empty")).isText());
    // The repeated Element children come back as a list in the order written, which the index
    // checks below rely on.
    const QList<Node> list = t.tree.getArrayByString(QStringLiteral("Data/responseBody/accList"));
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].stringByKey(QStringLiteral("accountNum")), QStringLiteral("A&B"));
    QCOMPARE(list[1].stringByKey(QStringLiteral("accountNum")), QStringLiteral("<C>"));
    // A control character cannot travel in XML; it is dropped, the rest stays.
    QCOMPARE(list[2].stringByKey(QStringLiteral("accountNum")), QStringLiteral("D"));
}

// The rows surround the checker's two limits, 12 hours of age and 300 seconds of lead. A stamp
// with seconds counts from its own moment: 6 hours old passes, 13 fails, 60 seconds ahead passes,
// 600 fails.
void TestSandboxParts::signature_data()
{
    QTest::addColumn<int>("clockHour");        // the server's local hour of today
    QTest::addColumn<QString>("stampKind");    // day or second
    QTest::addColumn<int>("offsetSeconds");    // the stamp relative to the server's now
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("rightKey");
    QTest::addColumn<int>("result");
    const int ok = int(SignatureChecker::Result::Ok);
    const int stale = int(SignatureChecker::Result::Stale);
    const int forged = int(SignatureChecker::Result::Forged);
    const int channel = int(SignatureChecker::Result::BadChannel);
    QTest::newRow("today") << 10 << "day" << 0 << "8" << true << ok;
    // A day stamp ages from the end of its day, so yesterday's lasts until noon today with the 12
    // hour limit. At 10:00 it passes; in the next row, at 13:00, it is stale.
    QTest::newRow("yesterday, morning after") << 10 << "day" << -86400 << "8" << true << ok;
    QTest::newRow("yesterday, afternoon after") << 13 << "day" << -86400 << "8" << true << stale;
    // Seen from 10:00, tomorrow begins in 14 hours, far beyond the 300 seconds of lead allowed.
    QTest::newRow("tomorrow") << 10 << "day" << 86400 << "8" << true << stale;
    QTest::newRow("second now") << 10 << "second" << 0 << "8" << true << ok;
    QTest::newRow("second from launch hours ago") << 10 << "second" << -6 * 3600 << "8" << true << ok;
    QTest::newRow("second too old") << 10 << "second" << -13 * 3600 << "8" << true << stale;
    QTest::newRow("second a minute ahead") << 10 << "second" << 60 << "8" << true << ok;
    QTest::newRow("second far ahead") << 10 << "second" << 600 << "8" << true << stale;
    QTest::newRow("other key") << 10 << "day" << 0 << "8" << false << forged;
    QTest::newRow("other channel") << 10 << "day" << 0 << "7" << true << channel;
}

void TestSandboxParts::signature()
{
    QFETCH(int, clockHour);
    QFETCH(QString, stampKind);
    QFETCH(int, offsetSeconds);
    QFETCH(QString, channel);
    QFETCH(bool, rightKey);
    QFETCH(int, result);

    const QByteArray key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SandboxClock clock;
    const qint64 wanted = QDateTime(QDate::currentDate(), QTime(clockHour, 0)).toMSecsSinceEpoch();
    // The offset moves the sandbox clock to the row's hour today, so the results do not depend on
    // when the tests are run.
    clock.setOffsetMs(wanted - QDateTime::currentMSecsSinceEpoch());
    const SignatureChecker checker(key, clock, 12 * 3600, 300);

    // The stamp is taken from the shifted clock, not the system's. At 10:00 an offset of -13 hours
    // gives 21:00 of the day before.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + qint64(offsetSeconds) * 1000);
    const QString stamp = at.toString(stampKind == QLatin1String("day") ? QStringLiteral("yyyyMMdd")
                                                                       : QStringLiteral("yyyyMMddHHmmss"));
    const QByteArray signKey = rightKey ? key : QByteArray("ZYXWVUTSRQPONMLKJIHGFEDCBA");
    // The signed text starts with "8#" in every row, even where channelType is 7, so that row
    // fails for its channel and not for its signature. The three-argument arg() fills all places
    // in one pass, so a percent sign in the signature is not taken for a placeholder.
    const QString body = QStringLiteral("&channelType=%1&timeStamp=%2&signData=%3&deviceID=d")
                             .arg(channel, stamp, SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#") + stamp, signKey));
    QCOMPARE(int(checker.check(FormBody::parse(body.toUtf8()))), result);
}

namespace {
// Mirrors an index entry, field for field in the order insert() is given them, and is kept in a
// plain vector as the reference for the brute-force scans. Positions are in degrees, times in
// milliseconds since the epoch.
struct Point
{
    qint64 id;
    // A query returns only the newest entry of a group, so the brute-force tests give each point a
    // group of its own; otherwise the plain scan would find more than the index.
    qint64 group;
    double lat;
    double lon;
    qint64 t;
    // Exclusive end: a point counts as live only while this is greater than the moment asked
    // about.
    qint64 expires;
};
} // namespace

// Compares the index with a full scan over random points. The square is about 11 by 10 km and the
// times span 5 minutes, so a query away from the edges hits about 14 of the 5000 points: roughly
// 2.75 % by area, then a tenth by time.
void TestSandboxParts::pairingMatchesBruteForce()
{
    // A fixed seed repeats the same points and queries on each run, so a mismatch can be
    // reproduced.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> lat(22.50, 22.60), lon(113.90, 114.00);
    std::uniform_int_distribution<qint64> when(0, 300000);
    const double distance = 1000;
    const qint64 window = 15000;
    PairingIndex index(distance, window);
    std::vector<Point> all;
    for (qint64 i = 1; i <= 5000; ++i) {
        const qint64 t = 1'700'000'000'000 + when(rng);
        // A life of 120 s outlasts the 15 s window, so here expiry never decides a match; only
        // distance and time do.
        Point p{i, i, lat(rng), lon(rng), t, t + 120000};
        all.push_back(p);
        index.insert({p.id, p.group, p.lat, p.lon, p.t, p.expires});
    }
    for (int q = 0; q < 300; ++q) {
        const double qlat = lat(rng), qlon = lon(rng);
        const qint64 qt = 1'700'000'000'000 + when(rng);
        std::vector<qint64> expected;
        // The scan states the rule the index must keep: distance and time limits are inclusive,
        // expiry is strict. Any change to these comparisons in the index has to be repeated here.
        for (const Point& p : all)
            if (p.expires > qt && std::llabs(p.t - qt) <= window
                && PairingIndex::haversineMeters(qlat, qlon, p.lat, p.lon) <= distance)
                expected.push_back(p.id);
        std::vector<qint64> got;
        for (const auto& m : index.query(qlat, qlon, qt, qt))
            got.push_back(m.entry.id);
        // The index returns its matches in an order of its own, so both lists are sorted and
        // compared as sets of ids.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }
}

void TestSandboxParts::pairingEdges_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<qint64>("dtMs");       // announcement time minus query time
    QTest::addColumn<qint64>("ttlMs");
    QTest::addColumn<double>("qlat");
    QTest::addColumn<double>("qlon");
    QTest::addColumn<bool>("found");
    // One degree of latitude is about 111.2 km, so 0.0089 is about 990 m.
    QTest::newRow("990 m north") << 22.5 << 114.0 << qint64(0) << qint64(120000) << 22.5089 << 114.0 << true;
    // 0.0091 degrees is about 1012 m, just over the limit of 1000 m.
    QTest::newRow("1010 m north") << 22.5 << 114.0 << qint64(0) << qint64(120000) << 22.5091 << 114.0 << false;
    QTest::newRow("15 s before") << 22.5 << 114.0 << qint64(-15000) << qint64(120000) << 22.5 << 114.0 << true;
    QTest::newRow("16 s before") << 22.5 << 114.0 << qint64(-16000) << qint64(120000) << 22.5 << 114.0 << false;
    QTest::newRow("15 s after") << 22.5 << 114.0 << qint64(15000) << qint64(120000) << 22.5 << 114.0 << true;
    // Announced 10 s ago, which is inside the 15 s window, but with a life of 5 s it ended 5 s
    // before the query.
    QTest::newRow("expired") << 22.5 << 114.0 << qint64(-10000) << qint64(5000) << 22.5 << 114.0 << false;
    // The points are 0.002 degrees apart, about 222 m, though their longitudes differ by 359.998.
    // The search has to wrap around at 180 degrees.
    QTest::newRow("across the antimeridian") << 0.0 << 179.999 << qint64(0) << qint64(120000) << 0.0 << -179.999
                                             << true;
    // At 80 degrees north a degree of longitude shrinks to about 19 km, so 0.04 degrees is some
    // 770 m. A search width in degrees that suits the equator would be too narrow here.
    QTest::newRow("near the pole") << 80.0 << 10.0 << qint64(0) << qint64(120000) << 80.0 << 10.04 << true;
    // About 500 m south and 415 m west, 650 m in all. With negative coordinates, rounding down and
    // rounding towards zero pick different cells, so insert and query must round alike.
    QTest::newRow("south, negative cells") << -33.9 << -70.6 << qint64(0) << qint64(120000) << -33.9045 << -70.6045
                                           << true;
}

void TestSandboxParts::pairingEdges()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(qint64, dtMs);
    QFETCH(qint64, ttlMs);
    QFETCH(double, qlat);
    QFETCH(double, qlon);
    QFETCH(bool, found);
    PairingIndex index(1000, 15000);
    const qint64 now = 1'700'000'000'000;
    // Expiry counts from the announcement, not from the query, so a negative dtMs uses up part of
    // the life.
    index.insert({1, 1, lat, lon, now + dtMs, now + dtMs + ttlMs});
    QCOMPARE(!index.query(qlat, qlon, now, now).empty(), found);
}

void TestSandboxParts::pairingKeepsNewestPerGroupAndPurges()
{
    PairingIndex index(1000, 15000);
    const qint64 now = 1'700'000'000'000;
    index.insert({1, 7, 22.5, 114.0, now - 5000, now + 115000});
    // About 11 m from the query point, while entry 1 stands exactly on it. Entry 1 still loses,
    // because the newest of a group is chosen before distance matters.
    index.insert({2, 7, 22.5001, 114.0, now - 1000, now + 119000});   // the same payee again
    index.insert({3, 8, 22.503, 114.0, now - 2000, now + 118000});
    index.insert({4, 9, 22.5, 114.0, now - 200000, now - 80000});     // long gone
    auto m = index.query(22.5, 114.0, now, now);
    QCOMPARE(m.size(), size_t(2));
    QCOMPARE(m[0].entry.id, qint64(2));   // newest of group 7, and nearest
    QCOMPARE(m[1].entry.id, qint64(3));
    // A query removes nothing: the older entry of group 7 and the expired entry 4 are still stored
    // and counted.
    QCOMPARE(index.size(), size_t(4));
    index.purgeExpired(now);
    QCOMPARE(index.size(), size_t(3));
    // The last expiry is now + 119000, so by this time every remaining entry has run out.
    index.purgeExpired(now + 200000);
    QCOMPARE(index.size(), size_t(0));
    // Asked at the original time, when three of the entries would still be live, so an empty
    // answer shows that they were really removed and not just filtered out.
    QVERIFY(index.query(22.5, 114.0, now, now).empty());
}

// In the last row the square is about 556 by 481 m. Its diagonal of some 735 m is below the 1000 m
// limit, so there only time and expiry decide a match.
void TestSandboxParts::pairingAfterPurgesMatchesBruteForce_data()
{
    QTest::addColumn<double>("span");   // degrees of the square the payees stand in
    QTest::addColumn<int>("perRound");
    // Crowded: hundreds per cell out of time order, so blocks grow, take late
    // comers in place and shrink after purges. Sparse: about one per cell, so
    // purges empty cells and the table grows and shifts.
    QTest::newRow("crowded") << 0.05 << 800;
    QTest::newRow("sparse") << 3.0 << 1500;
    // All in one cell, more than it keeps in time order: late comers are
    // appended and its queries scan every time.
    QTest::newRow("one cell past its ordered limit") << 0.005 << 5000;
}

// Repeats insert, purge and query over five rounds 30 s apart, so the index is also checked after
// its storage has been reused. The reference vector is never purged and filters by expiry instead.
void TestSandboxParts::pairingAfterPurgesMatchesBruteForce()
{
    QFETCH(double, span);
    QFETCH(int, perRound);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> lat(30.0, 30.0 + span), lon(120.0, 120.0 + span);
    std::uniform_int_distribution<qint64> ttl(1000, 90000);
    const double distance = 1000;
    const qint64 window = 15000;
    const qint64 start = 1'700'000'000'000;
    PairingIndex index(distance, window);
    std::vector<Point> all;
    qint64 id = 0;
    for (int round = 0; round < 5; ++round) {
        const qint64 now = start + round * 30000;
        for (int i = 0; i < perRound; ++i) {
            ++id;
            // Points are up to 20 s old and arrive out of time order; those older than 15 s are
            // stored but must not be found.
            const qint64 t = now - std::uniform_int_distribution<qint64>(0, 20000)(rng);
            // Lives of 1 to 90 s mean that some points have expired before they are inserted,
            // while others survive several rounds.
            Point p{id, id, lat(rng), lon(rng), t, t + ttl(rng)};
            all.push_back(p);
            index.insert({p.id, p.group, p.lat, p.lon, p.t, p.expires});
        }
        index.purgeExpired(now);
        const auto live = std::count_if(all.begin(), all.end(), [now](const Point& p) { return p.expires > now; });
        // The purge has to remove every expired entry, including those from this round, and no
        // live one.
        QCOMPARE(index.size(), size_t(live));
        for (int q = 0; q < 200; ++q) {
            const double qlat = lat(rng), qlon = lon(rng);
            // Points from earlier rounds are at least 30 s old, so only this round's can match.
            // The older live ones check that the index passes over them.
            std::vector<qint64> expected;
            for (const Point& p : all)
                if (p.expires > now && std::llabs(p.t - now) <= window
                    && PairingIndex::haversineMeters(qlat, qlon, p.lat, p.lon) <= distance)
                    expected.push_back(p.id);
            std::vector<qint64> got;
            for (const auto& m : index.query(qlat, qlon, now, now))
                got.push_back(m.entry.id);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            QCOMPARE(got, expected);
        }
    }
}

void TestSandboxParts::pinBlockRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("six digits") << "123456";
    QTest::newRow("login password") << "abc12345";
    QTest::newRow("chinese") << QStringLiteral("密码");
    QTest::newRow("29 bytes") << QString(29, u'x');
}

void TestSandboxParts::pinBlockRoundTrip()
{
    QFETCH(QString, password);
    QTemporaryDir dir;
    PinCipher pin;
    QString error;
    QVERIFY2(pin.loadOrCreate(dir.filePath(QStringLiteral("k.pem")), &error), qPrintable(error));
    // 256 hex digits are 128 bytes, a modulus of 1024 bits. A block has the same length.
    QCOMPARE(pin.modulusHex().size(), 256);
    const QString block = SignEncrypt::stringByRsaEncodingWith(password, pin.modulusHex());
    QCOMPARE(block.size(), 256);
    const auto back = pin.decryptPin(block);
    // For the empty password the result must be present but empty, since an absent one means the
    // block was refused.
    QVERIFY(back.has_value());
    QCOMPARE(QString::fromUtf8(*back), password);
}

void TestSandboxParts::pinBlockRefusesNonBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QString(254, u'A');
    QTest::newRow("not hex") << QString(256, u'G');
    QTest::newRow("plain password") << "123456";
    // Right length and valid hex, but the number is 2^1024 - 1, above any modulus of this size, so
    // it cannot be a block made with the key.
    QTest::newRow("above the modulus") << QString(256, u'F');
}

void TestSandboxParts::pinBlockRefusesNonBlocks()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    PinCipher pin;
    QVERIFY(pin.loadOrCreate(dir.filePath(QStringLiteral("k.pem")), nullptr));
    QVERIFY(!pin.decryptPin(text).has_value());
}

void TestSandboxParts::pinKeyPersistsOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.pem"));
    QString modulus;
    {
        // The inner scope destroys the first cipher before the second loads, so an equal modulus
        // below can only come from the file.
        PinCipher a;
        QVERIFY(a.loadOrCreate(path, nullptr));
        modulus = a.modulusHex();
    }
    PinCipher b;
    QVERIFY(b.loadOrCreate(path, nullptr));
    QCOMPARE(b.modulusHex(), modulus);
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // A block made for another key does not yield this password.
    QTemporaryDir other;
    PinCipher c;
    QVERIFY(c.loadOrCreate(other.filePath(QStringLiteral("k.pem")), nullptr));
    // Decrypting with the wrong key may fail or may yield unrelated bytes. Both are accepted, as
    // long as the password does not come out.
    const auto wrong = b.decryptPin(SignEncrypt::stringByRsaEncodingWith(QStringLiteral("123456"), c.modulusHex()));
    QVERIFY(!wrong || *wrong != "123456");
}

void TestSandboxParts::passwordHash()
{
    const auto a = PasswordHasher::make("123456", 1000);
    const auto b = PasswordHasher::make("123456", 1000);
    // The same password gets a new salt each time, so equal passwords do not show as equal
    // digests.
    QVERIFY(a.salt != b.salt);
    QVERIFY(a.digest != b.digest);
    QVERIFY(PasswordHasher::verify("123456", a));
    QVERIFY(!PasswordHasher::verify("123457", a));
    QVERIFY(!PasswordHasher::verify("", a));
    // A default-made Hash must be refused instead of matching anything.
    QVERIFY(!PasswordHasher::verify("123456", PasswordHasher::Hash{}));
}

void TestSandboxParts::pictureCode()
{
    const QString alphabet = VcodeImage::alphabet();
    // These four are easily mistaken for one another in a picture.
    for (const QChar c : QStringLiteral("01IO"))
        QVERIFY(!alphabet.contains(c));
    for (int i = 0; i < 50; ++i) {
        const QString code = VcodeImage::randomCode();
        QCOMPARE(code.size(), 4);
        for (const QChar c : code)
            QVERIFY(alphabet.contains(c));
    }
    const QByteArray png = VcodeImage::renderPng(QStringLiteral("AB23"));
    QVERIFY(png.startsWith("\x89PNG"));
    QImage img;
    QVERIFY(img.loadFromData(png, "PNG"));
    QCOMPARE(img.size(), QSize(VcodeImage::kWidth, VcodeImage::kHeight));
    // The glyphs leave dark ink on the light background.
    int dark = 0;
    // Each comparison adds 0 or 1, so this counts the pixels darker than grey level 120. An image
    // with only its background would stay below the threshold.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 120;
    QVERIFY(dark > 200);
}

void TestSandboxParts::settings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("windows") << QByteArray(R"({"pairingDistanceMeters": 500, "pairingTimeWindowSeconds": 10})") << true;
    // An unknown name is an error, so a misspelt setting does not quietly leave the default in
    // force.
    QTest::newRow("unknown key") << QByteArray(R"({"pairingRadius": 500})") << false;
    QTest::newRow("text for a number") << QByteArray(R"({"announcementTtlSeconds": "120"})") << false;
    QTest::newRow("below minimum") << QByteArray(R"({"orderAnswerTimeoutSeconds": 0})") << false;
    // JSON does not separate whole numbers from fractions, so checking that the value is a number
    // is not enough.
    QTest::newRow("fraction") << QByteArray(R"({"sessionIdleSeconds": 1.5})") << false;
    QTest::newRow("port too high") << QByteArray(R"({"listenPort": 70000})") << false;
    QTest::newRow("flag") << QByteArray(R"({"sandboxMode": false})") << true;
    QTest::newRow("number for a flag") << QByteArray(R"({"sandboxMode": 0})") << false;
}

void TestSandboxParts::settings()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    SandboxSettings s;
    // The result holds an error when the settings are refused and is empty on success. The rows
    // must be well-formed JSON, because a parse failure gives an empty object and apply() would
    // judge that instead.
    const auto error = s.apply(QJsonDocument::fromJson(json).object());
    QCOMPARE(!error.has_value(), valid);
    // What is saved reads back the same.
    QTemporaryDir dir;
    // This also runs for refused rows, so the settings must still save and load after a failed
    // apply().
    QVERIFY(s.save(dir.filePath(QStringLiteral("s.json")), nullptr));
    const auto back = SandboxSettings::load(dir.filePath(QStringLiteral("s.json")), nullptr);
    QVERIFY(back.has_value());
    QCOMPARE(back->pairingDistanceMeters, s.pairingDistanceMeters);
    QCOMPARE(back->sandboxMode, s.sandboxMode);
}

void TestSandboxParts::masking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The three stars are fixed and do not reveal how long the number is; only the last four
    // digits stay.
    QTest::newRow("account") << "account" << "6217001234567890" << "***7890";
    QTest::newRow("short account") << "account" << "123" << "123";
    QTest::newRow("one-character name") << "name" << QStringLiteral("李") << QStringLiteral("李");
    QTest::newRow("two-character name") << "name" << QStringLiteral("李四") << QStringLiteral("*四");
    // One star stands for both middle characters, so only the first and last are shown.
    QTest::newRow("four-character name") << "name" << QStringLiteral("欧阳明月") << QStringLiteral("欧*月");
    QTest::newRow("mobile") << "mobile" << "13800138001" << "138****8001";
}

void TestSandboxParts::masking()
{
    QFETCH(QString, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QString got = kind == QLatin1String("account") ? Masking::accountNo(in)
        : kind == QLatin1String("name")                  ? Masking::name(in)
                                                         : Masking::mobile(in);
    QCOMPARE(got, out);
}

void TestSandboxParts::tlsMaterialChainsToItsAuthority()
{
    QTemporaryDir dir;
    TlsMaterial tls;
    QString error;
    QVERIFY2(tls.ensure(dir.path(), &error), qPrintable(error));
    // Returns null if the file cannot be opened or parsed. Otherwise the caller owns the
    // certificate and has to free it.
    auto readCert = [](const QString& path) {
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
        X509* x = f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr;
        if (f)
            std::fclose(f);
        return x;
    };
    X509* ca = readCert(tls.caCertificatePath());
    X509* cert = readCert(tls.serverCertificatePath());
    QVERIFY(ca && cert);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    // No intermediate certificates are passed, so the server certificate has to be signed directly
    // by the authority in the store.
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    // Makes the host name part of the verification below; a length of 0 means the name ends at its
    // null character.
    X509_VERIFY_PARAM_set1_host(X509_STORE_CTX_get0_param(ctx), "localhost", 0);
    QCOMPARE(X509_verify_cert(ctx), 1);
    // A client that connects by address checks the address entries, not the host name, so the
    // certificate needs both.
    QCOMPARE(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    QCOMPARE(QFile::permissions(tls.serverKeyPath()) & QFileDevice::ReadOther, QFileDevice::Permissions());

    // A second start keeps the authority the client already trusts.
    const QByteArray before = [&] { QFile f(tls.caCertificatePath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A new object on the same directory stands for a restart: ensure() must reuse the files it
    // finds, down to the same bytes.
    TlsMaterial again;
    QVERIFY(again.ensure(dir.path(), nullptr));
    QFile f(again.caCertificatePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The store held a reference of its own, so freeing it did not release the ones readCert
    // handed over.
    X509_free(ca);
    X509_free(cert);
}

// Runs with a QCoreApplication only, so the tested code, picture drawing included, must work
// without a GUI application.
QTEST_GUILESS_MAIN(TestSandboxParts)
#include "tst_sandbox_parts.moc"
