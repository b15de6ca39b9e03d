#pragma once

class ZQDatePicker;

// What the date picker reports; both optional. Read date() in the confirm
// callback.
class ZQDatePickerDelegate
{
public:
    virtual ~ZQDatePickerDelegate() = default;
    virtual void ZQDatePickerConfirm(ZQDatePicker*) {}
    virtual void ZQDatePickerCancel(ZQDatePicker*) {}
};
