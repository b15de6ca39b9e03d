#pragma once

#include <QString>
#include <QStringList>

// The province and city database "cityTable.db": provinces by ID, cities of
// a province by display order. The file is opened read-only for each read
// and closed again; a file that is missing or cannot be read gives empty
// lists. Names travel as bound parameters only.
class CityTable final
{
public:
    explicit CityTable(QString path) : m_path(std::move(path)) {}

    // The IDs the province list reads, in this order; IDs without a row are skipped.
    static constexpr int kFirstProvinceId = 1;
    static constexpr int kLastProvinceId = 158;

    QString path() const { return m_path; }
    // The names of the provinces with IDs 1 to 158, in ID order.
    QStringList provinceNames() const;
    // The cities whose province is exactly province, by ID.
    QStringList cityNames(const QString& province) const;

private:
    QString m_path;
};
