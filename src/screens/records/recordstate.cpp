/*
 * Maps state codes to a text and a colour: green for success, red for failure and grey for the
 * rest, including codes it does not know.
 */
#include "screens/records/recordstate.h"

#include "core/store/globaldatamanager.h"

using namespace Qt::StringLiterals;

QColor RecordState::green()
{
    return {56, 142, 70};
}

QColor RecordState::red()
{
    return {194, 27, 1};
}

QColor RecordState::grey()
{
    return {79, 82, 87};
}

RecordState::Look RecordState::paymentState(const QString& tranState)
{
    if (tranState == u"0"_s)
        return {u"成功"_s, green()};
    if (tranState == u"1"_s)
        return {u"失败"_s, red()};
    if (tranState == u"2"_s)
        return {u"已受理"_s, grey()};
    if (tranState == u"6"_s)
        return {u"退票"_s, grey()};
    // Built once, on first use; the match is case-sensitive.
    static const QStringList waiting = {u"3"_s, u"4"_s, u"5"_s, u"FQ"_s, u"IQ"_s, u"FE"_s, u"FB"_s};
    if (waiting.contains(tranState))
        return {u"等待银行答复"_s, grey()};
    return {u"未知"_s, grey()};
}

RecordState::Look RecordState::receiptState(const QString& paymentState)
{
    // The two tables share digits but not meanings: 1 is a failed payment above, but a selected
    // payee here.
    switch (GlobalDataManager::integerValue(paymentState)) {
    case 1:
        return {u"已选中收款人"_s, grey()};
    case 2:
        return {u"收款人接受"_s, grey()};
    case 3:
        return {u"收款人拒绝"_s, grey()};
    case 4:
        return {u"付款人取消"_s, grey()};
    case 5:
        return {u"提交成功"_s, green()};
    case 6:
        return {u"失败"_s, red()};
    default:
        return {u"未知"_s, grey()};
    }
}
