#pragma once

// What the records view reports to its controller; every operation optional.
class RecordViewDelegate
{
public:
    virtual ~RecordViewDelegate() = default;
    // The switch: "付款记录" and "当前收款记录".
    virtual void payRecordButtonEvents() {}
    virtual void receiptRecordButtonEvents() {}
    // Released past the pull-to-refresh threshold.
    virtual void reloadEvents() {}
    // "显示更多".
    virtual void loadMoreEvents() {}
};
