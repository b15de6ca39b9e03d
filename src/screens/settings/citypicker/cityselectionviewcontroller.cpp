/*
 * Supplies the city list, title and placeholder to the shared place screen and reports the result
 * to a delegate. A tapped row is joined with its province first, while a typed entry goes on as it
 * is. Either way the delegate hears of it before the screens are popped.
 */
#include "screens/settings/citypicker/cityselectionviewcontroller.h"

#include "screens/settings/citypicker/cityselectiondelegate.h"

using namespace Qt::StringLiterals;

CitySelectionViewController::CitySelectionViewController(QStringList cityNameArray, QString provName,
                                                         CitySelectionDelegate* delegate, QObject* parent)
    : PlaceSelectionViewController(parent),
      m_cityNameArray(std::move(cityNameArray)),
      m_provName(std::move(provName)),
      m_delegate(delegate)
{
    setObjectName(u"CitySelectionViewController"_s);
}

QString CitySelectionViewController::screenTitle() const
{
    return u"选择城市"_s;
}

QString CitySelectionViewController::keywordPlaceholder() const
{
    return u"请输入城市关键字"_s;
}

QString CitySelectionViewController::resultForCity(const QString& province, const QString& city)
{
    // Province "广东" with city "广州" gives "广东广州"; "北京" with "北京" gives "北京" once, not twice.
    return city == province ? city : province + city;
}

void CitySelectionViewController::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    table->deselectRowAtIndexPath(path, true);
    hideKeyboard();
    // The row counts within the shown list, which may be filtered, so the name must not be looked
    // up in m_cityNameArray.
    if (m_delegate)
        m_delegate->selectedCity(resultForCity(m_provName, tableDataSource().value(path.row)));
    popToFeedback();
}

void CitySelectionViewController::handOnFreeEntry(const QString& text)
{
    if (m_delegate)
        m_delegate->selectedCity(text);
}
