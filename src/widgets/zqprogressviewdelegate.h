#pragma once

class ZQProgressView;

// Told when a progress overlay starts to hide; optional.
class ZQProgressViewDelegate
{
public:
    virtual ~ZQProgressViewDelegate() = default;
    virtual void ZQProgressViewDismiss(ZQProgressView*) {}
};
