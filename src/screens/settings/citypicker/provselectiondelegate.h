#pragma once

#include <QString>

// The receiver of the province screen's choice (the feedback form).
class ProvSelectionDelegate
{
public:
    virtual ~ProvSelectionDelegate() = default;
    virtual void selectedProv(const QString& text) {}
};
