/*
 * Checks escaping of form values and the decoding that undoes it. Qt Test runs a slot such as
 * decode() once for each row its decode_data() adds, and QFETCH finds the cells by column name and
 * type, so the two must agree. The encoding rows serve twice, since their encoded text is decoded
 * again and must give back the value.
 */
#include "core/common/percentcoding.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPercentCoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodeFormValue_data();
    void encodeFormValue();
    void decode_data();
    void decode();
};

void TestPercentCoding::encodeFormValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << u"abc 123"_s << u"abc 123"_s;
    QTest::newRow("the four escapes") << u"%&=+"_s << u"%25%26%3D%2B"_s;
    // A percent sign is escaped even where it already begins an escape, so %25 becomes %2525; left
    // alone, it would decode to a bare % and the round trip would fail.
    QTest::newRow("already escaped") << u"%25"_s << u"%2525"_s;
    QTest::newRow("other reserved left alone") << u"a/b?c#d"_s << u"a/b?c#d"_s;
    QTest::newRow("non-ASCII left alone") << u"付款+码"_s << u"付款%2B码"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestPercentCoding::encodeFormValue()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QCOMPARE(PercentCoding::encodeFormValue(value), encoded);
    // What is escaped comes back unchanged.
    QCOMPARE(QString::fromUtf8(PercentCoding::decode(encoded.toUtf8())), value);
}

void TestPercentCoding::decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("upper hex") << QByteArray("%4A%3D") << QByteArray("J=");
    QTest::newRow("lower hex") << QByteArray("%4a%3d") << QByteArray("J=");
    QTest::newRow("utf-8 bytes") << QByteArray("%E4%BD%A0") << QByteArray("\xE4\xBD\xA0");
    QTest::newRow("plus stays") << QByteArray("a+b") << QByteArray("a+b");
    QTest::newRow("escaped percent") << QByteArray("%25") << QByteArray("%");
    QTest::newRow("lone percent") << QByteArray("100%") << QByteArray("100%");
    QTest::newRow("one digit at end") << QByteArray("a%4") << QByteArray("a%4");
    QTest::newRow("escape at end") << QByteArray("a%41") << QByteArray("aA");
    QTest::newRow("not hex") << QByteArray("%zz%4g") << QByteArray("%zz%4g");
    // The first % has no two hex digits after it and stays; reading goes on at the very next
    // character, so %41 still becomes A.
    QTest::newRow("percent before escape") << QByteArray("%%41") << QByteArray("%A");
    // The length 3 is needed, as the constructor would otherwise stop at the NUL and hold just
    // "a".
    QTest::newRow("nul byte") << QByteArray("a%00b") << QByteArray("a\0b", 3);
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestPercentCoding::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    QCOMPARE(PercentCoding::decode(text), decoded);
}

QTEST_GUILESS_MAIN(TestPercentCoding)
#include "tst_percentcoding.moc"
