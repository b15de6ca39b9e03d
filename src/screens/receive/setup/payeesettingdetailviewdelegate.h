#pragma once

class PayeeSettingDetailView;

// What the setup form asks of its controller; both optional.
class PayeeSettingDetailViewDelegate
{
public:
    virtual ~PayeeSettingDetailViewDelegate() = default;
    // The form passed validation: send it.
    virtual void confirmButtonEvents() {}
    // Open the own-account choice with the current index marked.
    virtual void gotoSelectAccountView(int selectAccountIndex) {}
};
