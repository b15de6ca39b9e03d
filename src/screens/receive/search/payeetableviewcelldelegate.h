#pragma once

class PayeeTableViewCell;

// What a request row reports; both optional. The row is the cell's tag
// minus 256.
class PayeeTableViewCellDelegate
{
public:
    virtual ~PayeeTableViewCellDelegate() = default;
    virtual void clickSureCellButton(PayeeTableViewCell*) {}
    virtual void clickRefuseCellButton(PayeeTableViewCell*) {}
};
