// The province and city database: the shipped file built from its SQL text,
// and small files made here that show the ID rule and the bound names.

#include "core/format/formathelpers.h"
#include "core/places/citytable.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
QString shippedDatabase()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    // The environment variable wins over the path compiled in, and an empty value counts as unset.
    // The result is not checked here; initTestCase() does that.
    return (env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env) + u"/resources/cityTable.db"_s;
}

// A database of the shipped layout holding sql.
bool makeDatabase(const QString& path, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    // Creates the file if it does not exist yet.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The tables come first so that the INSERT statements in sql find them. The IDs are given
    // explicitly, which lets a test leave gaps and insert out of order.
    const QByteArray all = "CREATE TABLE provinceTable (ID INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                           "CREATE TABLE cityTable (ID INTEGER PRIMARY KEY, cityName TEXT NOT NULL, Province TEXT NOT NULL);"
                           + sql;
    // Runs the statements in turn and stops at the first error. The result is kept so that the
    // handle is closed in either case.
    const bool ok = sqlite3_exec(db, all.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
} // namespace

// The fixture is written once in initTestCase() and only read afterwards, and the shipped file is
// only read or copied, so the tests do not depend on each other's order.
class TestCityTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shippedProvincesInOrder();
    void shippedCitiesWithMainCitiesFirst_data();
    void shippedCitiesWithMainCitiesFirst();
    void provinceIdsWithGapsAndBeyondTheRange();
    void namesAreBoundNotPasted_data();
    void namesAreBoundNotPasted();
    void missingOrBrokenFileGivesEmptyLists();
    void fileIsOpenedReadOnly();

private:
    // Lives as long as the test object, so files made in one function remain until the end and are
    // then deleted with the directory.
    QTemporaryDir m_dir;
    QString m_fixture;
};

void TestCityTable::initTestCase()
{
    // Stops early if the shipped file was not built; the reader would just return empty lists and
    // the later failures would be harder to understand.
    QVERIFY(QFileInfo::exists(shippedDatabase()));
    m_fixture = m_dir.filePath(u"fixture.db"_s);
    // The IDs surround the accepted range: 1 and 158 are its ends, 0, -2, 159 and 400 lie outside,
    // and 2 is a gap. The cities of 乙省 go in as 5 before 2 to tell ID order from insertion order.
    QVERIFY(makeDatabase(m_fixture, "INSERT INTO provinceTable VALUES (1, '甲省'), (3, '乙省'), (158, '丙省'), "
                                    "(159, '丁省'), (400, '戊省'), (0, '零省'), (-2, '负省'), (7, 'O''Brien'), (8, 'Anshan'), (9, '100%');"
                                    "INSERT INTO cityTable VALUES (5, '乙二', '乙省'), (2, '乙一', '乙省'), (9, '甲一', '甲省'),"
                                    "(11, 'Dalian', 'O''Brien'), (12, 'Anshan', 'Anshan'), (13, 'Percent', '100%');"));
}

void TestCityTable::shippedProvincesInOrder()
{
    const QStringList provinces = CityTable(shippedDatabase()).provinceNames();
    QCOMPARE(provinces.size(), 31);
    QCOMPARE(provinces.first(), u"北京"_s);
    QCOMPARE(provinces.last(), u"新疆"_s);
    // IDs 10, 20 and 30 are free: the provinces around them follow each other.
    QCOMPARE(provinces.indexOf(u"江苏"_s), provinces.indexOf(u"上海"_s) + 1);
    // removeDuplicates() changes the list and returns how many entries it removed, so it works on
    // a copy and 0 means all names differ.
    QCOMPARE(QStringList(provinces).removeDuplicates(), 0);
}

void TestCityTable::shippedCitiesWithMainCitiesFirst_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("count");
    // "first" holds only the start of the expected list, while "count" is the size of the whole
    // list.
    QTest::newRow("jiangsu") << u"江苏"_s << QStringList{u"南京"_s, u"苏州"_s, u"无锡"_s} << 13;
    QTest::newRow("guangdong") << u"广东"_s << QStringList{u"深圳"_s, u"广州"_s, u"韶关"_s} << 21;
    QTest::newRow("municipality") << u"北京"_s << QStringList{u"北京"_s} << 1;
    QTest::newRow("no main cities") << u"河北"_s << QStringList{u"石家庄"_s, u"唐山"_s} << 11;
}

void TestCityTable::shippedCitiesWithMainCitiesFirst()
{
    QFETCH(QString, province);
    QFETCH(QStringList, first);
    QFETCH(int, count);
    // cityNames() supplies the names and sortCountyCityWithProvince() then moves the main cities
    // to the front. The size and duplicate checks catch a sort that loses a city or leaves a moved
    // one in its old place as well.
    const QStringList cities = sortCountyCityWithProvince(province, CityTable(shippedDatabase()).cityNames(province));
    QCOMPARE(cities.size(), count);
    QCOMPARE(cities.mid(0, first.size()), first);
    QCOMPARE(QStringList(cities).removeDuplicates(), 0);
}

void TestCityTable::provinceIdsWithGapsAndBeyondTheRange()
{
    const QStringList provinces = CityTable(m_fixture).provinceNames();
    // IDs 1, 3, 7, 8, 9 and 158 in that order; the gaps at 2 and from 10 to 157 do not end the
    // list.
    QCOMPARE(provinces, (QStringList{u"甲省"_s, u"乙省"_s, u"O'Brien"_s, u"Anshan"_s, u"100%"_s, u"丙省"_s}));
    // Cities by their ID, not by insertion.
    QCOMPARE(CityTable(m_fixture).cityNames(u"乙省"_s), (QStringList{u"乙一"_s, u"乙二"_s}));
}

void TestCityTable::namesAreBoundNotPasted_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("cities");
    QTest::newRow("quote in a real name") << u"O'Brien"_s << QStringList{u"Dalian"_s};
    QTest::newRow("percent in a real name") << u"100%"_s << QStringList{u"Percent"_s};
    QTest::newRow("lone quote") << u"'"_s << QStringList();
    // Pasted between quotes, this would turn the condition into one that is true for every row. As
    // a bound value it is merely a name that no province has.
    QTest::newRow("injection") << u"x' OR '1'='1"_s << QStringList();
    QTest::newRow("like pattern") << u"%"_s << QStringList();
    // With LIKE this would match 乙省 and return its two cities; an exact comparison finds nothing.
    // The rows with % and _ work the same way.
    QTest::newRow("prefix pattern") << u"乙%"_s << QStringList();
    QTest::newRow("underscore") << u"乙_"_s << QStringList();
    // SQLite's LIKE ignores ASCII case by default while = does not, so this row also tells the two
    // apart.
    QTest::newRow("case differs") << u"anshan"_s << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestCityTable::namesAreBoundNotPasted()
{
    QFETCH(QString, province);
    QFETCH(QStringList, cities);
    QCOMPARE(CityTable(m_fixture).cityNames(province), cities);
}

void TestCityTable::missingOrBrokenFileGivesEmptyLists()
{
    const QString missing = m_dir.filePath(u"missing.db"_s);
    QVERIFY(CityTable(missing).provinceNames().isEmpty());
    QVERIFY(CityTable(missing).cityNames(u"江苏"_s).isEmpty());
    // SQLite's plain open call creates a missing file, so the reader has to ask for an existing
    // one.
    QVERIFY2(!QFileInfo::exists(missing), "reading must not create the database");
    QVERIFY(CityTable(QString()).provinceNames().isEmpty());

    const QString junk = m_dir.filePath(u"junk.db"_s);
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // SQLite does not check the header on opening but on first reading, so this failure appears
    // only when the reader runs its query.
    f.write("this is not a database at all, just text that is long enough to look like a header");
    // Writes the buffered text to disk before the reader opens the file.
    f.close();
    QVERIFY(CityTable(junk).provinceNames().isEmpty());
    QVERIFY(CityTable(junk).cityNames(u"江苏"_s).isEmpty());
    // Wrong layout: a database without the tables.
    const QString other = m_dir.filePath(u"other.db"_s);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
    // A table of any kind makes this a valid database file, so what fails is the lookup of the
    // expected tables and not the opening.
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QVERIFY(CityTable(other).provinceNames().isEmpty());
}

void TestCityTable::fileIsOpenedReadOnly()
{
    // A copy that nobody may write still reads.
    const QString copy = m_dir.filePath(u"readonly.db"_s);
    QVERIFY(QFile::copy(shippedDatabase(), copy));
    // Only the file is write-protected. The directory still allows new files, so a journal could
    // appear beside it, which the last two checks rule out.
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(CityTable(copy).provinceNames().size(), 31);
    QVERIFY(!QFileInfo::exists(copy + u"-journal"_s));
    QVERIFY(!QFileInfo::exists(copy + u"-wal"_s));
}

QTEST_GUILESS_MAIN(TestCityTable)
#include "tst_citytable.moc"
