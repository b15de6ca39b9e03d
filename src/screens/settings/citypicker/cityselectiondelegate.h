#pragma once

#include <QString>

// The receiver of the city screen's choice (the province screen).
class CitySelectionDelegate
{
public:
    virtual ~CitySelectionDelegate() = default;
    virtual void selectedCity(const QString& text) {}
};
