#pragma once

#include "core/records/banklistdata.h"
#include "core/records/payaccountdata.h"
#include "core/records/payeeaccountdata.h"
#include "core/records/payeelistdata.h"

#include <QList>
#include <optional>

// The process-wide holder of the receiving side's server data: the current
// receiving account, the customer's own accounts, the banks and the path
// that opened the setup screens. Lives in memory until the process ends;
// logging out does not clear it.
class PayeeDataManager final
{
public:
    static PayeeDataManager& sharedPayeeDataManager();

    // The own bank's name, as the server writes it.
    static const QString& ownBankName();

    const std::optional<PayeeAccountData>& curPayeeAccountData() const { return m_cur; }
    void setCurPayeeAccountData(const PayeeAccountData& data) { m_cur = data; }
    void clearPayeeAccountData() { m_cur.reset(); }

    const QList<PayAccountData>& payeeList() const { return m_payeeList; }
    const QList<BankListData>& bankList() const { return m_bankList; }

    // 0: the receive path from the home screen; 1: account management.
    int curPayeeAccountType() const { return m_type; }
    void setCurPayeeAccountType(int type) { m_type = type; }

    // "qryReceiveAccount" answer: replaces the current account by one made
    // from "Data/responseBody" (an empty record when the body is missing).
    // A tree that is not a map changes nothing.
    void parserPayeeData(const Node& tree);
    // "qryBankList": refills bankList from "Data/responseBody/bankList" when
    // that is a list node; otherwise keeps it.
    void parserBankListData(const Node& tree);
    // "qryPayerAccountList": the same for "Data/responseBody/accList".
    void parserPayeeAccountData(const Node& tree);
    // "qryReceiveStateResult": the requests of "Data/responseBody/payeeStateList".
    static QList<PayeeListData> parserPayeeListData(const Node& tree);

    // The code of the bank named name: for the own bank the first bank whose
    // name begins with it, otherwise an exact match; "" when none matches.
    QString getBankCodeByName(const QString& name) const;

    // The current account is there with the given record count / identifier.
    bool hasCurrentAccountWithRecordNum(const QString& recordNum) const;
    bool hasCurrentAccountSeqID() const;

    // "***" and the last four characters; shorter numbers unchanged.
    static QString hidePreCardNum(const QString& number);
    // "*" + second character for two, first + "*" + last for three or more
    // (UTF-16 units); shorter names unchanged.
    static QString hideAccountName(const QString& name);

    // For tests: the state of a fresh process.
    void reset();

private:
    PayeeDataManager() = default;
    template <typename Record>
    static bool fillList(const Node& tree, const QString& path, QList<Record>* out);

    std::optional<PayeeAccountData> m_cur;
    QList<PayAccountData> m_payeeList;
    QList<BankListData> m_bankList;
    int m_type = 0;
};
