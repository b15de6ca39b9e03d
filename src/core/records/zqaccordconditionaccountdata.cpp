/*
 * Turns the payee list of an answer into records without repeats. payeesFromAnswer has
 * uniquePayeeEntries filter the raw nodes, then getAccountInfoObjects builds a record from each
 * node left, with recordFromMap passing its keys to setValueForKey.
 */
#include "core/records/zqaccordconditionaccountdata.h"

#include "core/records/recordbuilder.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

bool ZQAccordConditionAccountData::setValueForKey(const QString& key, const QString& value)
{
    // A pointer to member picks the target, so one assignment below serves all four fields; it
    // stays null for an unknown key.
    QString ZQAccordConditionAccountData::*field = nullptr;
    if (key == u"reqSeqID"_s)
        field = &ZQAccordConditionAccountData::m_reqSeqID;
    else if (key == u"accountOpenBankName"_s)
        field = &ZQAccordConditionAccountData::m_accountOpenBankName;
    else if (key == u"accountNo"_s)
        field = &ZQAccordConditionAccountData::m_accountNo;
    else if (key == u"accountName"_s)
        field = &ZQAccordConditionAccountData::m_accountName;
    if (!field)
        return false;
    this->*field = value;
    return true;
}

QList<ZQAccordConditionAccountData> ZQAccordConditionAccountData::getAccountInfoObjects(const QList<Node>& maps)
{
    QList<ZQAccordConditionAccountData> records;
    records.reserve(maps.size());
    for (const Node& map : maps)
        records.append(recordFromMap<ZQAccordConditionAccountData>(map));
    return records;
}

QList<Node> ZQAccordConditionAccountData::uniquePayeeEntries(const Node& answer)
{
    QList<Node> kept;
    // A hash set: the list is the server's, and may be long.
    QSet<QStringList> seen;
    for (const Node& entry : answer.getArrayByString(u"Data/responseBody/receiveAccountList"_s)) {
        // reqSeqID is left out of the key: two entries that differ only there count as one payee,
        // and the first one's reqSeqID is the one kept. A list of three texts, unlike a joined
        // string, keeps "ab", "c" apart from "a", "bc".
        QStringList key{entry.stringByKey(u"accountOpenBankName"_s), entry.stringByKey(u"accountNo"_s),
                        entry.stringByKey(u"accountName"_s)};
        if (seen.contains(key))
            continue;
        seen.insert(std::move(key));
        kept.append(entry);
    }
    return kept;
}

QList<ZQAccordConditionAccountData> ZQAccordConditionAccountData::payeesFromAnswer(const Node& answer)
{
    return getAccountInfoObjects(uniquePayeeEntries(answer));
}
