/*
 * Checks that a percent sign with two hex digits becomes one raw byte and that anything less
 * passes through as it came, with rows going from decode_data() to decode() by column name.
 */
#include "core/common/percentdecoding.h"

#include <QTest>

class TestPercentDecoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
};

void TestPercentDecoding::decode_data()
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
    // An escape cut off by the end of the text is kept, so a reader must check the length before
    // taking two digits.
    QTest::newRow("one digit at end") << QByteArray("a%4") << QByteArray("a%4");
    // One good digit is not enough: %4g stays whole.
    QTest::newRow("escape at end") << QByteArray("a%41") << QByteArray("aA");
    QTest::newRow("not hex") << QByteArray("%zz%4g") << QByteArray("%zz%4g");
    QTest::newRow("percent before escape") << QByteArray("%%41") << QByteArray("%A");
    // The count of 3 makes the expected bytes include the NUL and the b after it.
    QTest::newRow("nul byte") << QByteArray("a%00b") << QByteArray("a\0b", 3);
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestPercentDecoding::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    QCOMPARE(PercentDecoding::decode(text), decoded);
}

QTEST_GUILESS_MAIN(TestPercentDecoding)
#include "tst_percentdecoding.moc"
