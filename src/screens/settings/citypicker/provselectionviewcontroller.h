#pragma once

#include "screens/settings/citypicker/cityselectiondelegate.h"
#include "screens/settings/citypicker/placeselectionviewcontroller.h"
#include "widgets/delegatepointer.h"

class ProvSelectionDelegate;

// The province list of the city picker, pushed by the feedback form: a
// province opens its cities; a city or a free entry goes back to the
// receiver unchanged.
class ProvSelectionViewController : public PlaceSelectionViewController, public CitySelectionDelegate
{
    Q_OBJECT
public:
    explicit ProvSelectionViewController(QObject* parent = nullptr);

    void setDelegate(ProvSelectionDelegate* delegate) { m_delegate = delegate; }
    ProvSelectionDelegate* delegate() const { return m_delegate.get(); }

    QStringList provinceNameArray() const { return m_provinceNameArray; }
    // Reads the provinces once.
    void getAllProvinces();
    // The cities of a province in the database's order.
    static QStringList getAllCities(const QString& province);
    void filteDataSource() { filterDataSource(); }

    // The database: "cityTable.db" among the application's resources.
    static QString databasePath();
    // For tests: another file; empty restores the shipped one.
    static void setDatabasePathForTests(const QString& path);

    void selectedCity(const QString& text) override;
    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    QStringList fullList() const override { return m_provinceNameArray; }
    QString screenTitle() const override;
    QString keywordPlaceholder() const override;
    bool showsArrow() const override { return true; }
    void handOnFreeEntry(const QString& text) override;

private:
    DelegatePointer<ProvSelectionDelegate> m_delegate;
    QStringList m_provinceNameArray;
};
