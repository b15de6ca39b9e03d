#pragma once

class ProtocolViewController;

// What the terms screen tells the home screen: the customer chose to leave,
// or accepted the terms.
class ProtocolViewControllerDelegate
{
public:
    virtual ~ProtocolViewControllerDelegate() = default;
    virtual void ProtocolViewControllerExit(ProtocolViewController* controller) {}
    virtual void ProtocolViewControllerAgree(ProtocolViewController* controller) {}
};
