/*
 * Keeps one replaceable factory for the payment entry and one for the records screen, shared by
 * the whole program. The home screen asks here for a new screen and pushes the result. A missing
 * factory, or one that returns null, leads to a placeholder, so the caller gets a screen either
 * way.
 */
#include "screens/shell/homedestinations.h"

#include "screens/shell/placeholderviewcontroller.h"

using namespace Qt::StringLiterals;

namespace {
// Made on the first call, so a static object in another source file can register before main,
// whatever the order of initialisation.
HomeDestinations::PayEntryFactory& payEntry()
{
    static HomeDestinations::PayEntryFactory f;
    return f;
}
HomeDestinations::RecordsFactory& records()
{
    static HomeDestinations::RecordsFactory f;
    return f;
}
} // namespace

void HomeDestinations::setPayEntryFactory(PayEntryFactory factory)
{
    payEntry() = std::move(factory);
}

void HomeDestinations::setRecordsFactory(RecordsFactory factory)
{
    records() = std::move(factory);
}

bool HomeDestinations::hasPayEntryFactory()
{
    return bool(payEntry());
}

bool HomeDestinations::hasRecordsFactory()
{
    return bool(records());
}

UIViewController* HomeDestinations::newPayEntry(HomeViewController& home)
{
    if (payEntry())
        if (UIViewController* screen = payEntry()(home))
            return screen;
    auto* placeholder = new PlaceholderViewController(u"摇一摇付款"_s, u"付款功能即将开放，敬请期待。"_s);
    placeholder->setObjectName(u"PayShakeViewController"_s);
    return placeholder;
}

UIViewController* HomeDestinations::newRecords(bool isLoginFlag)
{
    if (records())
        if (UIViewController* screen = records()(isLoginFlag))
            return screen;
    auto* placeholder = new PlaceholderViewController(
        u"记录查询"_s, isLoginFlag ? u"付款记录即将开放，敬请期待。"_s : u"记录查询即将开放，敬请期待。"_s);
    placeholder->setObjectName(u"RecordViewController"_s);
    return placeholder;
}

void HomeDestinations::reset()
{
    payEntry() = {};
    records() = {};
}
