/*
 * Turns account maps into shared records. getAccountInfoObjects builds each one through
 * recordFromMap, which calls setValueForKey for every key and ignores a false result, so unknown
 * keys are dropped.
 */
#include "core/records/zqaccountdata.h"

#include "core/records/recordbuilder.h"

using namespace Qt::StringLiterals;

bool ZQAccountData::setValueForKey(const QString& key, const QString& value)
{
    // balance is accepted like the other keys, so an entry that carries one fills it at once.
    QString ZQAccountData::*field = nullptr;
    if (key == u"accountNum"_s)
        field = &ZQAccountData::m_accountNum;
    else if (key == u"alias"_s)
        field = &ZQAccountData::m_alias;
    else if (key == u"accountName"_s)
        field = &ZQAccountData::m_accountName;
    else if (key == u"openAccBank"_s)
        field = &ZQAccountData::m_openAccBank;
    else if (key == u"balance"_s)
        field = &ZQAccountData::m_balance;
    if (!field)
        return false;
    this->*field = value;
    return true;
}

ZQAccountDataList ZQAccountData::getAccountInfoObjects(const QList<Node>& maps)
{
    ZQAccountDataList records;
    records.reserve(maps.size());
    // Each record gets its own shared object. Copying the list copies only pointers, so a later
    // setBalance shows in every copy.
    for (const Node& map : maps)
        records.append(std::make_shared<ZQAccountData>(recordFromMap<ZQAccountData>(map)));
    return records;
}
