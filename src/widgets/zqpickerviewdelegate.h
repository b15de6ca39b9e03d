#pragma once

class ZQPickerView;

// What the list picker reports; both optional. Read currentIndex or
// currentString in the confirm callback.
class ZQPickerViewDelegate
{
public:
    virtual ~ZQPickerViewDelegate() = default;
    virtual void ZQPickerViewConfirm(ZQPickerView*) {}
    virtual void ZQPickerViewCancel(ZQPickerView*) {}
};
