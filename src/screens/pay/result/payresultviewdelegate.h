#pragma once

// What the result view reports to its controller; both optional.
class PayResultViewDelegate
{
public:
    virtual ~PayResultViewDelegate() = default;
    virtual void payAgainButtonEvents() {}
    virtual void queryRecordButtonEvents() {}
};
