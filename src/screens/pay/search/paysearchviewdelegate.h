#pragma once

// What the payee list reports to its controller; optional.
class PaySearchViewDelegate
{
public:
    virtual ~PaySearchViewDelegate() = default;
    // A row was tapped.
    virtual void gotoPayViewWithIndex(int index) {}
};
