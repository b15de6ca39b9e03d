/*
 * Gives the receiving screens one busy text, one confirm footer, two text colours and the common
 * parts of their requests. A request body starts with signedPrefix and then gains its own fields,
 * as accountSendBody shows.
 */
#include "screens/receive/receivecommon.h"

#include "core/common/localization.h"
#include "core/net/requestbody.h"
#include "core/records/payeedatamanager.h"

using namespace Qt::StringLiterals;

namespace ReceiveCommon {

QString signedPrefix()
{
    return RequestBody::signedPrefix(SignEncrypt::SignTemplate::DayStamp);
}

void showBusy(QWidget* view)
{
    ScreenCommon::showBusy(view, ZQLocalizedString(u"网络连接中"_s));
}

UIButton* addSureFooter(UITableView* table, QObject* target, std::function<void()> action)
{
    return ScreenCommon::addFooterButton(table, u"确定"_s, target, std::move(action));
}

QString accountSendBody(const QString& bankName, const QString& accountName, const QString& accountNum)
{
    PayeeDataManager& manager = PayeeDataManager::sharedPayeeDataManager();
    RequestBody body(RequestBody::Lead::Ampersand);
    body.append(signedPrefix());
    body.add(u"bankCode"_s, manager.getBankCodeByName(bankName));
    body.add(u"bankName"_s, bankName);
    body.add(u"accountName"_s, accountName);
    body.add(u"accountNum"_s, accountNum);
    // Both conditions must hold for a modification ("1" plus the id); otherwise the body asks for
    // a new account with "0" and no id. Dereferencing the record below relies on
    // hasCurrentAccountSeqID implying that a record exists.
    if (manager.curPayeeAccountType() == 1 && manager.hasCurrentAccountSeqID()) {
        body.add(u"flag"_s, u"1"_s);
        body.add(u"accountSeqID"_s, manager.curPayeeAccountData()->accountSeqID());
    } else {
        body.add(u"flag"_s, u"0"_s);
    }
    return body.toString();
}

QColor green()
{
    return {56, 142, 70};
}

QColor red()
{
    return {194, 27, 1};
}

} // namespace ReceiveCommon
