#pragma once

class ZQAlertView;

// What an alert reports when a button is pressed (0 first, 1 second, 2
// third); both optional, clickButtonAtIndex first. Screens branch on the
// alert's tag in the second.
class ZQAlertViewDelegate
{
public:
    virtual ~ZQAlertViewDelegate() = default;
    virtual void clickButtonAtIndex(int index) {}
    virtual void ZQAlertViewClickedButtonAtIndex(ZQAlertView* alert, int index) {}
};
