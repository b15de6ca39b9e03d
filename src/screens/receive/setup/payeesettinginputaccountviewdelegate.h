#pragma once

// What the typed-number form asks of its controller; optional.
class PayeeSettingInputAccountViewDelegate
{
public:
    virtual ~PayeeSettingInputAccountViewDelegate() = default;
    // A number was typed and confirmed: register it.
    virtual void confirmButtonEvents() {}
};
