// The payer's account records and the payee candidates: built from the maps
// of an answer, one record per map, and the same payee listed twice kept once.

#include "core/records/zqaccordconditionaccountdata.h"
#include "core/records/zqaccountdata.h"
#include "core/store/globaldatamanager.h"
#include "core/tree/xmltreebuilder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Puts body under Data/responseBody, so the tests reach their lists by that path. Only the tree of
// the parse result is handed on; a body that does not parse shows up later as missing records.
Node answer(const QByteArray& body)
{
    return XmlTreeBuilder::parse("<Data><errCode>000</errCode><errMsg/><responseBody>" + body
                                 + "</responseBody></Data>")
        .tree;
}

// Values go into the markup unescaped, so they must not hold characters such as < or &.
QByteArray payee(const char* seq, const char* bank, const char* no, const char* name)
{
    // The leading QByteArray is what makes the chain of + work, since two plain char pointers
    // cannot be added.
    return QByteArray("<Element><reqSeqID>") + seq + "</reqSeqID><accountOpenBankName>" + bank
           + "</accountOpenBankName><accountNo>" + no + "</accountNo><accountName>" + name
           + "</accountName></Element>";
}
} // namespace

class TestPayerAccounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accountsFromTheList()
    {
        // The first entry carries a key no field takes (branch). The second puts alias before the
        // number and leaves out the name, so neither the order nor the completeness of the keys
        // may matter.
        const Node tree = answer("<accList>"
                                 "<Element><accountNum>6222020000000001</accountNum><alias>工资卡</alias>"
                                 "<accountName>张三</accountName><openAccBank>Norvane银行</openAccBank>"
                                 "<branch>ignored</branch></Element>"
                                 "<Element><alias>---</alias><accountNum>6222020000000002</accountNum></Element>"
                                 "</accList>");
        const ZQAccountDataList list =
            ZQAccountData::getAccountInfoObjects(tree.getArrayByString(u"Data/responseBody/accList"_s));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0)->accountNum(), u"6222020000000001"_s);
        QCOMPARE(list.at(0)->alias(), u"工资卡"_s);
        QCOMPARE(list.at(0)->accountName(), u"张三"_s);
        QCOMPARE(list.at(0)->openAccBank(), u"Norvane银行"_s);
        // No balance in the list: empty until the balance query fills it.
        QVERIFY(list.at(0)->balance().isEmpty());
        QCOMPARE(list.at(1)->accountNum(), u"6222020000000002"_s);
        QVERIFY(list.at(1)->accountName().isEmpty());
        QVERIFY(ZQAccountData::getAccountInfoObjects({}).isEmpty());
    }

    void keysThatNameNoField()
    {
        // setValueForKey tells by its result whether the key named a field. Matching is by exact
        // case: "AccountNum" is refused and accountNum stays empty.
        ZQAccountData account;
        QVERIFY(!account.setValueForKey(u"branch"_s, u"x"_s));
        QVERIFY(!account.setValueForKey(u"AccountNum"_s, u"x"_s));
        QVERIFY(account.accountNum().isEmpty());
        QVERIFY(account.setValueForKey(u"balance"_s, u"12.00"_s));
        QCOMPARE(account.balance(), u"12.00"_s);
        ZQAccordConditionAccountData candidate;
        QVERIFY(!candidate.setValueForKey(u"orderId"_s, u"x"_s));
        QVERIFY(candidate.setValueForKey(u"reqSeqID"_s, u"R1"_s));
        QCOMPARE(candidate.reqSeqID(), u"R1"_s);
    }

    void storeHoldsTheSameRecords()
    {
        GlobalDataManager& store = GlobalDataManager::sharedDataManager();
        // The store is one shared object, so it is emptied first; a list left by an earlier user
        // could otherwise decide the result.
        store.reset();
        const ZQAccountDataList list = ZQAccountData::getAccountInfoObjects(
            answer("<accList><Element><accountNum>1</accountNum></Element></accList>")
                .getArrayByString(u"Data/responseBody/accList"_s));
        store.dataDic().insert(kGlobalDataManager_QryPayerAccountList, QVariant::fromValue(list));
        // The balance is set after the list went into the store. The stored list must show 99.00
        // too, which works only while both lists point at the same record and not at copies.
        list.first()->setBalance(u"99.00"_s);
        const auto stored = store.dataDic().value(kGlobalDataManager_QryPayerAccountList).value<ZQAccountDataList>();
        QCOMPARE(stored.first()->balance(), u"99.00"_s);
        store.clearAllLoginData();
        // Asks for the key itself, because reading a missing key as a list would also give an
        // empty list and hide the difference.
        QVERIFY(!store.dataDic().contains(kGlobalDataManager_QryPayerAccountList));
    }

    void duplicatePayees_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("kept");   // reqSeqIDs
        // Base payee for the rows below. Bank, number and name together identify a payee; reqSeqID
        // does not, which is why it can serve to tell which of two equal entries survived.
        const QByteArray a = payee("R1", "东岳银行", "6217001234567890", "刘洋");
        QTest::newRow("none") << QByteArray() << QStringList();
        QTest::newRow("one") << a << QStringList{u"R1"_s};
        // R2 repeats all three identifying values of R1, so only the earlier entry stays.
        QTest::newRow("same payee twice, later dropped")
            << a + payee("R2", "东岳银行", "6217001234567890", "刘洋") << QStringList{u"R1"_s};
        QTest::newRow("other bank kept") << a + payee("R2", "南湖商业银行", "6217001234567890", "刘洋")
                                         << QStringList{u"R1"_s, u"R2"_s};
        // The numbers differ in the last digit alone, 0 against 1, which is enough to keep both.
        QTest::newRow("other number kept") << a + payee("R2", "东岳银行", "6217001234567891", "刘洋")
                                           << QStringList{u"R1"_s, u"R2"_s};
        QTest::newRow("other name kept") << a + payee("R2", "东岳银行", "6217001234567890", "刘阳")
                                         << QStringList{u"R1"_s, u"R2"_s};
        // R3 repeats R1 and R4 repeats R2 with another payee in between. Comparing neighbours only
        // would keep all four; the expected result is R1, R2.
        QTest::newRow("not next to each other")
            << a + payee("R2", "南湖商业银行", "6230009876543210", "陈静") + payee("R3", "东岳银行", "6217001234567890", "刘洋")
                   + payee("R4", "南湖商业银行", "6230009876543210", "陈静")
            << QStringList{u"R1"_s, u"R2"_s};
    }

    void duplicatePayees()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, kept);
        const QList<ZQAccordConditionAccountData> payees =
            ZQAccordConditionAccountData::payeesFromAnswer(answer("<receiveAccountList>" + list + "</receiveAccountList>"));
        // Comparing the ordered list of ids checks three things at once: how many stay, which of
        // the duplicates stays, and that the answer's order is kept.
        QStringList seqs;
        for (const ZQAccordConditionAccountData& p : payees)
            seqs << p.reqSeqID();
        QCOMPARE(seqs, kept);
    }

    void payeeFields()
    {
        // Each of the values differs from the others, so a value stored in the wrong field cannot
        // pass.
        const QList<ZQAccordConditionAccountData> payees = ZQAccordConditionAccountData::payeesFromAnswer(
            answer("<receiveAccountList>" + payee("R9", "Norvane银行", "6222020000000009", "钱一")
                   + "</receiveAccountList>"));
        QCOMPARE(payees.size(), 1);
        QCOMPARE(payees.first().accountOpenBankName(), u"Norvane银行"_s);
        QCOMPARE(payees.first().accountNo(), u"6222020000000009"_s);
        QCOMPARE(payees.first().accountName(), u"钱一"_s);
        // An answer without the list has no candidates.
        QVERIFY(ZQAccordConditionAccountData::payeesFromAnswer(answer("")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPayerAccounts)
#include "tst_payeraccounts.moc"
