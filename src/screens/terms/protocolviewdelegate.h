#pragma once

class ProtocolView;

// The terms page's loading, as the web view reports it.
class ProtocolViewDelegate
{
public:
    virtual ~ProtocolViewDelegate() = default;
    virtual void ProtocolViewStart(ProtocolView* view) {}
    virtual void ProtocolViewFinish(ProtocolView* view) {}
    virtual void ProtocolViewFail(ProtocolView* view) {}
};
