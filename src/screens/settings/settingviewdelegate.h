#pragma once

class SettingView;

// What the settings menu's view reports: the row chosen.
class SettingViewDelegate
{
public:
    virtual ~SettingViewDelegate() = default;
    virtual void gotoViewWithIndex(int row) {}
};
