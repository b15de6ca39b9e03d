/*
 * Feeds small XML answers to PayeeDataManager and reads back the current payee, the account list
 * and the bank list it keeps from them. The manager is a single shared object, so its state is
 * reset before each test and each data row. Much of the weight lies on incomplete answers: absent,
 * blank or wrongly shaped parts must either leave the earlier state alone or give an empty record,
 * depending on which parser gets them. Masking and payment requests are called on the class and
 * return their result directly.
 */
#include "core/records/payeedatamanager.h"
#include "core/tree/xmltreebuilder.h"

#include <QTest>

namespace {
Node xml(const QByteArray& text)
{
    const ParsedTree parsed = XmlTreeBuilder::parse(text);
    return parsed.tree;
}
// Here the body sits directly under Data, so each test writes its own responseBody. That lets
// answer("") stand for an answer that has none at all.
Node answer(const QByteArray& body)
{
    return xml("<Data><errCode>000</errCode><errMsg/>" + body + "</Data>");
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init before each test function and before each data row, so a bank list or payee
    // from one row cannot help the next one pass.
    void init() { PayeeDataManager::sharedPayeeDataManager().reset(); }

    void masking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Fewer than four characters come back unchanged. From four on, the result is three stars
        // and the last four, so "12345678" gives "***5678"; the number of stars does not tell the
        // length.
        QTest::newRow("card 3") << "card" << "123" << "123";
        QTest::newRow("card 4") << "card" << "1234" << "***1234";
        QTest::newRow("card 8") << "card" << "12345678" << "***5678";
        QTest::newRow("card empty") << "card" << "" << "";
        QTest::newRow("name empty") << "name" << "" << "";
        // A single character stays, two keep only the last, and longer names keep the first and
        // last around one star: "Anna" gives "A*a".
        QTest::newRow("name 1") << "name" << "李" << "李";
        QTest::newRow("name 2") << "name" << "李四" << "*四";
        QTest::newRow("name 4") << "name" << "欧阳明月" << "欧*月";
        QTest::newRow("name latin") << "name" << "Anna" << "A*a";
    }
    void masking()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString got = kind == QStringLiteral("card") ? PayeeDataManager::hidePreCardNum(input)
                                                           : PayeeDataManager::hideAccountName(input);
        QCOMPARE(got, expected);
    }

    void alias_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("expected");
        // Three dashes, an empty element and a missing element all mean that the account has no
        // alias, and they must end in the same label.
        QTest::newRow("dashes") << QByteArray("<alias>---</alias>") << "[未命名]";
        QTest::newRow("empty") << QByteArray("<alias></alias>") << "[未命名]";
        QTest::newRow("absent") << QByteArray("") << "[未命名]";
        QTest::newRow("named") << QByteArray("<alias>工资卡</alias>") << "[工资卡]";
    }
    void alias()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        // The account number is always present, so even the row with no alias element gives a map
        // with a field in it and therefore one entry in the list.
        m.parserPayeeAccountData(
            answer("<responseBody><accList><Element>" + entry + "<accountNum>6222</accountNum></Element></accList></responseBody>"));
        QCOMPARE(m.payeeList().size(), 1);
        QCOMPARE(m.payeeList().first().getAlaisName(), expected);
    }

    void fieldFilling()
    {
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        // Text with something besides white space is stored with its spaces, while text of white
        // space only sets no field. The unknown element must not disturb the fields around it.
        m.parserPayeeData(answer("<responseBody><accountSeqID> 42 </accountSeqID><accountNo> \n </accountNo>"
                                 "<unknown>x</unknown><recordNum>1</recordNum></responseBody>"));
        // Must come before the dereference below: on failure QVERIFY leaves the function, so an
        // empty optional is not read.
        QVERIFY(m.curPayeeAccountData().has_value());
        const PayeeAccountData& d = *m.curPayeeAccountData();
        QCOMPARE(d.accountSeqID(), QStringLiteral(" 42 "));   // kept untrimmed
        QVERIFY(!d.hasField(QStringLiteral("accountNo")));   // blank leaves it absent
        QCOMPARE(d.recordNum(), QStringLiteral("1"));
        QVERIFY(m.hasCurrentAccountWithRecordNum(QStringLiteral("1")));
    }

    void missingBodyReplacesWithEmptyRecord()
    {
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        m.parserPayeeData(answer("<responseBody><recordNum>1</recordNum></responseBody>"));
        // An answer without a body does not keep the old payee, and does not remove it either: an
        // empty record takes its place.
        m.parserPayeeData(answer(""));
        QVERIFY(m.curPayeeAccountData().has_value());
        QVERIFY(!m.curPayeeAccountData()->hasField(QStringLiteral("recordNum")));
        QVERIFY(!m.hasCurrentAccountWithRecordNum(QStringLiteral("1")));
        // A record without a number must not match "0" either, so absence may not be treated as
        // zero.
        QVERIFY(!m.hasCurrentAccountWithRecordNum(QStringLiteral("0")));
        // Data that is not a tree changes nothing.
        m.parserPayeeData(Node::bytes("x"));
        QVERIFY(m.curPayeeAccountData().has_value());
    }

    void bankListKeptWhenMissing()
    {
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        m.parserBankListData(answer("<responseBody><bankList><Element><bankCode>01</bankCode><bankName>Norvane银行</bankName></Element>"
                                    "<Element><bankCode>02</bankCode><bankName>其他银行</bankName></Element></bankList></responseBody>"));
        QCOMPARE(m.bankList().size(), 2);
        // Neither a missing list nor a text where the list should be may wipe the two banks
        // already held.
        m.parserBankListData(answer("<responseBody/>"));
        QCOMPARE(m.bankList().size(), 2);
        m.parserBankListData(answer("<responseBody><bankList>text</bankList></responseBody>"));
        QCOMPARE(m.bankList().size(), 2);
        // A real list replaces the old one as a whole. Banks 01 and 02 go and only 09 remains;
        // nothing is merged.
        m.parserBankListData(answer("<responseBody><bankList><Element><bankCode>09</bankCode></Element></bankList></responseBody>"));
        QCOMPARE(m.bankList().size(), 1);
        QCOMPARE(m.bankList().first().bankCode(), QStringLiteral("09"));
    }

    void entriesThatAreNotMapsAreSkipped()
    {
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        // The text entry comes first, so the parser has to pass over it and carry on to the map
        // behind it.
        m.parserPayeeAccountData(answer("<responseBody><accList><Element>text</Element>"
                                        "<Element><accountNum>6222</accountNum></Element></accList></responseBody>"));
        QCOMPARE(m.payeeList().size(), 1);
        QCOMPARE(m.payeeList().first().accountNum(), QStringLiteral("6222"));
    }

    void bankCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The first listed bank whose name starts with the own bank's name wins, so the branch
        // entry A1 is found before the exact name B2. Other banks must match in full, and an empty
        // name, though it begins every string, finds nothing.
        QTest::newRow("own by prefix, first wins") << "Norvane银行" << "A1";
        QTest::newRow("exact other") << "城市银行" << "C3";
        QTest::newRow("prefix only is no match") << "城市" << "";
        QTest::newRow("empty") << "" << "";
    }
    void bankCode()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto& m = PayeeDataManager::sharedPayeeDataManager();
        // The order of entries is part of the test: with B2 ahead of A1 the first row would no
        // longer tell a prefix match from an exact one.
        m.parserBankListData(answer("<responseBody><bankList>"
                                    "<Element><bankCode>A1</bankCode><bankName>Norvane银行深圳分行</bankName></Element>"
                                    "<Element><bankCode>B2</bankCode><bankName>Norvane银行</bankName></Element>"
                                    "<Element><bankCode>C3</bankCode><bankName>城市银行</bankName></Element>"
                                    "</bankList></responseBody>"));
        QCOMPARE(m.getBankCodeByName(name), expected);
    }

    void paymentRequests()
    {
        const QList<PayeeListData> list = PayeeDataManager::parserPayeeListData(
            answer("<responseBody><payeeStateList>"
                   "<Element><payerName>张三</payerName><orderId>O1</orderId><tranAmt>10</tranAmt><paymentState>1</paymentState></Element>"
                   "<Element><orderId>O2</orderId><paymentState>5</paymentState></Element>"
                   "</payeeStateList></responseBody>"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].payerName(), QStringLiteral("张三"));
        QCOMPARE(list[1].orderId(), QStringLiteral("O2"));
        // The second request has no payerName, and its field must be absent, not present and
        // empty.
        QVERIFY(!list[1].hasField(QStringLiteral("payerName")));
        QVERIFY(PayeeDataManager::parserPayeeListData(answer("<responseBody/>")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
