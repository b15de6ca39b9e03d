/*
 * Checks how collected records are stored as a property list and how they are turned into the XML
 * batch, without a collector or a network. Each test builds records by hand, passes them through
 * the file or the XML builder, and compares what a reader gets back. Both outputs must stay
 * readable for any text, so values with markup, CDATA ends or characters XML forbids are carried
 * through to a real parse. Reading is strict about the file's form but answers an unreadable file
 * with an empty list, and writing replaces the whole file or leaves the old one alone.
 */
#include "core/collect/clientactionfile.h"
#include "core/collect/clientactionxml.h"
#include "core/tree/xmltreebuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The action file on disk and the batch XML made from its records.
class TestCollectFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsTextAndOrder();
    void unreadableFiles_data();
    void unreadableFiles();
    void missingFileReadsEmpty();
    void failedWriteKeepsTheOldFile();
    void batchXmlExactly();
    void cdataEndInsideAValueArrivesIntact_data();
    void cdataEndInsideAValueArrivesIntact();
    void charactersXmlCannotHold_data();
    void charactersXmlCannotHold();
};

namespace {
ClientActionRecord record(const QList<QPair<QString, QString>>& fields)
{
    // Fields are a list and not a map, so they keep the order given here; the order and XML tests
    // depend on it.
    ClientActionRecord r;
    r.fields = fields;
    return r;
}
} // namespace

void TestCollectFile::roundTripKeepsTextAndOrder()
{
    const QList<ClientActionRecord> records = {
        record({{u"device_id"_s, u"iwifi1"_s}, {u"function_use_stat"_s, u"加载应用"_s}, {u"app_name"_s, u""_s}}),
        // Characters that mean something in XML, CDATA's end and a form's separators.
        record({{u"z_last"_s, u"<a & b> \"q\" 'x' ]]> %26"_s}, {u"a_first"_s, u"  spaced  \n line"_s}}),
    };
    // The file lives in a folder of its own, so it cannot exist before the first write.
    QTemporaryDir dir;
    const ClientActionFile file(dir.filePath(u"ClientActionInfo.plist"_s));
    QVERIFY(!file.exists());
    QVERIFY(file.write(records));
    QVERIFY(file.exists());
    // z_last stands before a_first in the second record, so a writer that sorted its keys would
    // fail here.
    QCOMPARE(file.read(), records);
    // A property list another reader takes: root, one array of dictionaries.
    QFile raw(file.path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(text.contains("<plist version=\"1.0\">"));
    QVERIFY(text.contains("<key>z_last</key>"));
    // Writing no records still replaces the old content; the two from before must not come back.
    QVERIFY(file.write({}));
    QCOMPARE(file.read(), QList<ClientActionRecord>());
}

void TestCollectFile::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << "{\"a\":1}"_ba;
    QTest::newRow("other root") << "<array><dict/></array>"_ba;
    QTest::newRow("no array") << "<plist version=\"1.0\"><dict/></plist>"_ba;
    // Every tag is right up to the point where the text stops, so what was read so far must not be
    // returned as a record.
    QTest::newRow("cut short") << "<plist version=\"1.0\"><array><dict><key>a</key><string>b"_ba;
    QTest::newRow("value not text") << "<plist version=\"1.0\"><array><dict><key>a</key><integer>1</integer></dict></array></plist>"_ba;
    // A key with no value makes the whole file unreadable; the pair is not simply skipped.
    QTest::newRow("key without value") << "<plist version=\"1.0\"><array><dict><key>a</key></dict></array></plist>"_ba;
    QTest::newRow("second array") << "<plist version=\"1.0\"><array/><array/></plist>"_ba;
}

void TestCollectFile::unreadableFiles()
{
    QFETCH(QByteArray, content);
    // parse() tells an unreadable text from an empty list by returning no value, while read()
    // below gives an empty list for both.
    QVERIFY(!ClientActionFile::parse(content));
    QTemporaryDir dir;
    const ClientActionFile file(dir.filePath(u"a.plist"_s));
    QFile f(file.path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(file.read().isEmpty());
}

void TestCollectFile::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(ClientActionFile(dir.filePath(u"none.plist"_s)).read().isEmpty());
    // The counterpart to the unreadable texts: a list without records parses to a value whose size
    // is 0.
    QCOMPARE(ClientActionFile::parse(ClientActionFile::serialize({}))->size(), 0);
}

void TestCollectFile::failedWriteKeepsTheOldFile()
{
    // A name at the file system's limit leaves no room for the name of the
    // new file written beside it, so the replacement cannot be made.
    QTemporaryDir dir;
    const ClientActionFile file(dir.filePath(QString(250, u'a')));
    const QList<ClientActionRecord> old = {record({{u"k"_s, u"v"_s}})};
    // There is no file to replace yet, so this write must succeed under the same long name; the
    // next has one to replace and must report false.
    QVERIFY(file.write(old));
    QVERIFY(!file.write({record({{u"k"_s, u"new"_s}})}));
    QCOMPARE(file.read(), old);
    // The failed attempt must leave no partial file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestCollectFile::batchXmlExactly()
{
    const QList<ClientActionRecord> records = {record({{u"device_id"_s, u"iwifi1"_s}, {u"other"_s, u""_s}}),
                                               record({{u"function_use_stat"_s, u"a&b<c"_s}})};
    // Field names become the element names, an empty value still gets its CDATA section, and no
    // line break follows the closing tag.
    QCOMPARE(ClientActionXml::build(records),
             u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n"
             "<Element>\n<device_id><![CDATA[iwifi1]]></device_id>\n<other><![CDATA[]]></other>\n</Element>\n"
             "<Element>\n<function_use_stat><![CDATA[a&b<c]]></function_use_stat>\n</Element>\n</Data>"_s);
    QCOMPARE(ClientActionXml::build({}), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data>\n</Data>"_s);
}

void TestCollectFile::cdataEndInsideAValueArrivesIntact_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("middle") << u"a]]>b"_s;
    QTest::newRow("start and end") << u"]]>x]]>"_s;
    // The CDATA end sits in the middle, with "]]" before it and ">" after. Merely removing it
    // would join those into a new "]]>".
    QTest::newRow("brackets only") << u"]]]]>>"_s;
    QTest::newRow("chinese") << u"登录]]>成功"_s;
}

void TestCollectFile::cdataEndInsideAValueArrivesIntact()
{
    QFETCH(QString, value);
    // The second field shows whether the value ended where it should: a section closed early would
    // spoil what follows.
    const QString xml = ClientActionXml::build({record({{u"function_use_stat"_s, value}, {u"other"_s, u"after"_s}})});
    const ParsedTree parsed = XmlTreeBuilder::parse(xml.toUtf8());
    QVERIFY(parsed.ok());
    // Two CDATA sections read as one text; the element after it is still there.
    QCOMPARE(parsed.tree.stringByKey(u"Data/Element/function_use_stat"_s), value);
    QCOMPARE(parsed.tree.stringByKey(u"Data/Element/other"_s), u"after"_s);
}

void TestCollectFile::charactersXmlCannotHold_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kept");   // what the file and the batch hold
    const QString r(QChar::ReplacementCharacter);
    // One replacement character stands for each forbidden one, so the text keeps its length and
    // its neighbours.
    QTest::newRow("control character") << u"a\u0001b"_s << u"a"_s + r + u"b"_s;
    // The literal carries its own length, so the string goes on past the NUL and has three
    // characters.
    QTest::newRow("NUL") << QString(u"x\0y"_s) << u"x"_s + r + u"y"_s;
    // Put together from a QChar, because a string literal cannot name a surrogate by its code.
    QTest::newRow("lone surrogate") << u"a"_s + QChar(0xD800) + u"b"_s << u"a"_s + r + u"b"_s;
    QTest::newRow("not a character") << u"a\uFFFF"_s << u"a"_s + r;
    // Stored as two surrogates that form a valid pair, so replacing surrogates one by one would
    // wrongly destroy it.
    QTest::newRow("outside the basic plane stays") << u"a\U0001F600b"_s << u"a\U0001F600b"_s;
    QTest::newRow("tab stays") << u"a\tb"_s << u"a\tb"_s;
}

void TestCollectFile::charactersXmlCannotHold()
{
    QFETCH(QString, value);
    QFETCH(QString, kept);
    // The file is replaced whole with every record: one value XML cannot
    // hold must not make it unreadable and lose all the others.
    QTemporaryDir dir;
    const ClientActionFile file(dir.filePath(u"ClientActionInfo.plist"_s));
    const ClientActionRecord old = record({{u"function_use_stat"_s, u"加载应用"_s}});
    // Both records go into one write, so the harmless one shows whether its neighbour spoils the
    // file.
    QVERIFY(file.write({old, record({{u"function_use_stat"_s, value}})}));
    const QList<ClientActionRecord> read = file.read();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.first(), old);
    QCOMPARE(read.last().value(u"function_use_stat"_s), kept);
    // The batch must make the same replacements as the file, since it is built straight from the
    // raw value here.
    const ParsedTree batch = XmlTreeBuilder::parse(ClientActionXml::build({record({{u"other"_s, value}})}).toUtf8());
    QVERIFY(batch.ok());
    QCOMPARE(batch.tree.stringByKey(u"Data/Element/other"_s), kept);
}

QTEST_GUILESS_MAIN(TestCollectFile)
#include "tst_collect_file.moc"
