/*
 * Turns server answers into records and keeps them in one shared instance. The parsers check the
 * shape of the tree, then fill records through parserMap; parserPayeeListData returns its list
 * where the others store theirs. The bank lookup and the account checks read that stored state, so
 * they give an empty code or false as long as it is not filled.
 */
#include "core/records/payeedatamanager.h"

PayeeDataManager& PayeeDataManager::sharedPayeeDataManager()
{
    static PayeeDataManager instance;
    return instance;
}

const QString& PayeeDataManager::ownBankName()
{
    static const QString name = QStringLiteral("Norvane银行");
    return name;
}

void PayeeDataManager::parserPayeeData(const Node& tree)
{
    if (!tree.isMap())
        return;
    // Starting from a new record drops the fields the new answer lacks; parsing into m_cur would
    // let the old ones survive.
    PayeeAccountData record;
    record.parserMap(tree.getObjectByKey(QStringLiteral("Data/responseBody"), Node::Kind::Map));
    m_cur = record;
}

template <typename Record>
bool PayeeDataManager::fillList(const Node& tree, const QString& path, QList<Record>* out)
{
    if (!tree.isMap())
        return false;
    const Node list = tree.getObjectByKey(path, Node::Kind::Map);
    if (!list.isMap())
        return false;
    // The old content is cleared only after both checks, so an answer without the list leaves it
    // as it was.
    out->clear();
    for (const Node& entry : tree.getArrayByString(path)) {
        // Entries that are not maps cannot be filled into a record.
        if (!entry.isMap())
            continue;
        Record r;
        r.parserMap(entry);
        out->append(r);
    }
    return true;
}

void PayeeDataManager::parserBankListData(const Node& tree)
{
    fillList(tree, QStringLiteral("Data/responseBody/bankList"), &m_bankList);
}

void PayeeDataManager::parserPayeeAccountData(const Node& tree)
{
    fillList(tree, QStringLiteral("Data/responseBody/accList"), &m_payeeList);
}

QList<PayeeListData> PayeeDataManager::parserPayeeListData(const Node& tree)
{
    QList<PayeeListData> list;
    fillList(tree, QStringLiteral("Data/responseBody/payeeStateList"), &list);
    return list;
}

QString PayeeDataManager::getBankCodeByName(const QString& name) const
{
    // An empty name would otherwise equal the name of a bank entry that came without a bankName.
    if (name.isEmpty())
        return {};
    const bool own = name == ownBankName();
    for (const BankListData& bank : m_bankList) {
        if (own ? bank.bankName().startsWith(ownBankName()) : bank.bankName() == name)
            return bank.bankCode();
    }
    return {};
}

bool PayeeDataManager::hasCurrentAccountWithRecordNum(const QString& recordNum) const
{
    // hasField keeps an account without a recordNum from matching an empty argument.
    return m_cur && m_cur->hasField(QStringLiteral("recordNum")) && m_cur->recordNum() == recordNum;
}

bool PayeeDataManager::hasCurrentAccountSeqID() const
{
    return m_cur && !m_cur->accountSeqID().isEmpty();
}

QString PayeeDataManager::hidePreCardNum(const QString& number)
{
    // Four characters are already masked: "1234" becomes "***1234", while "123" stays as it is.
    if (number.size() < 4)
        return number;
    return QStringLiteral("***") + number.right(4);
}

QString PayeeDataManager::hideAccountName(const QString& name)
{
    const qsizetype n = name.size();
    if (n <= 1)
        return name;
    if (n == 2)
        return QStringLiteral("*") + name.mid(1, 1);
    // One star stands for the whole middle, whatever its length: "ABCD" becomes "A*D", and "AB"
    // above becomes "*B".
    return name.left(1) + QStringLiteral("*") + name.right(1);
}

void PayeeDataManager::reset()
{
    m_cur.reset();
    m_payeeList.clear();
    m_bankList.clear();
    m_type = 0;
}
