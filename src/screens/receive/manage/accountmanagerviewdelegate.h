#pragma once

class UIButton;

// What the management view reports; both optional. The button's tag tells
// them apart (4096 "删除", 4097 "修改").
class AccountManagerViewDelegate
{
public:
    virtual ~AccountManagerViewDelegate() = default;
    virtual void deleteButtonEvents(UIButton*) {}
    virtual void modifyButtonEvents(UIButton*) {}
};
