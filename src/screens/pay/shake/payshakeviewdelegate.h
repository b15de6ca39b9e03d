#pragma once

// What the payment entry's view reports to its controller; both optional.
class PayShakeViewDelegate
{
public:
    virtual ~PayShakeViewDelegate() = default;
    // The account row was tapped.
    virtual void payerAccountButtonEvents() {}
    // The shake picture was tapped: the same as the end of a shake.
    virtual void shakeButtonEvents() {}
};
