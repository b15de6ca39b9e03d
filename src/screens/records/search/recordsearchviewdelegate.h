#pragma once

// What the search view reports to its controller; optional.
class RecordSearchViewDelegate
{
public:
    virtual ~RecordSearchViewDelegate() = default;
    // "搜索".
    virtual void searchButtonEvents() {}
};
