#pragma once

// What the own-account list asks of its controller; optional.
class PayeeSettingSelectAccountViewDelegate
{
public:
    virtual ~PayeeSettingSelectAccountViewDelegate() = default;
    // The last line, "输入账号", was tapped.
    virtual void gotoInputAccountView() {}
};
