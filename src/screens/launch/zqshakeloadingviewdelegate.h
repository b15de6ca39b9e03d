#pragma once

class ZQShakeLoadingView;

// Told once, when the launch checks have passed (the view has removed
// itself from the window).
class ZQShakeLoadingViewDelegate
{
public:
    virtual ~ZQShakeLoadingViewDelegate() = default;
    virtual void ZQShakeLoadingViewFinish(ZQShakeLoadingView* view) {}
};
