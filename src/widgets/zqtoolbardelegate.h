#pragma once

class ZQToolbar;

// What the keyboard bar reports; both optional.
class ZQToolbarDelegate
{
public:
    virtual ~ZQToolbarDelegate() = default;
    virtual void ZQToolbarConfirm(ZQToolbar*) {}
    virtual void ZQToolbarCancel(ZQToolbar*) {}
};
