#pragma once

// What the confirmation's view reports to its controller; all optional.
class PayDetailViewDelegate
{
public:
    virtual ~PayDetailViewDelegate() = default;
    // One tick of the overall timer.
    virtual void mainTimerMethod() {}
    // The poll timer's interval has passed and no query is outstanding.
    virtual void requestQryReceiveStateResult() {}
    // The confirmation button was tapped.
    virtual void confirmButtonEvents() {}
};
