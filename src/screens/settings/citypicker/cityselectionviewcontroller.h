#pragma once

#include "screens/settings/citypicker/placeselectionviewcontroller.h"
#include "widgets/delegatepointer.h"

class CitySelectionDelegate;

// The cities of one province; a city is handed on with its province's name
// before it, unless the two are the same.
class CitySelectionViewController : public PlaceSelectionViewController
{
    Q_OBJECT
public:
    CitySelectionViewController(QStringList cityNameArray, QString provName, CitySelectionDelegate* delegate,
                                QObject* parent = nullptr);

    QStringList cityNameArray() const { return m_cityNameArray; }
    QString provName() const { return m_provName; }
    CitySelectionDelegate* delegate() const { return m_delegate.get(); }

    // The text a chosen city is handed on as.
    static QString resultForCity(const QString& province, const QString& city);

    void didSelectRowAtIndexPath(UITableView* table, const IndexPath& path) override;

protected:
    QStringList fullList() const override { return m_cityNameArray; }
    QString screenTitle() const override;
    QString keywordPlaceholder() const override;
    void handOnFreeEntry(const QString& text) override;

private:
    QStringList m_cityNameArray;
    QString m_provName;
    DelegatePointer<CitySelectionDelegate> m_delegate;
};
