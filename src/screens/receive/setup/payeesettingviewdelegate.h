#pragma once

class PayeeSettingView;

// What the empty-state view reports; optional.
class PayeeSettingViewDelegate
{
public:
    virtual ~PayeeSettingViewDelegate() = default;
    // "立即添加收款账户" was tapped.
    virtual void PayeeSettingViewAddAccount(PayeeSettingView*) {}
};
