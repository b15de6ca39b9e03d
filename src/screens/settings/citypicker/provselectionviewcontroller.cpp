/*
 * Lists the provinces from the city database and opens a city screen for the one tapped. The
 * screen is itself the delegate of that city screen, so a city chosen there passes through
 * selectedCity() to this screen's own delegate. A name typed here takes the shorter way through
 * handOnFreeEntry(). The provinces are kept after the first successful read, whereas cities are
 * read anew for each tap.
 */
#include "screens/settings/citypicker/provselectionviewcontroller.h"

#include "core/format/formathelpers.h"
#include "core/places/citytable.h"
#include "platform/resources/resources.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/settings/citypicker/cityselectionviewcontroller.h"
#include "screens/settings/citypicker/provselectiondelegate.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
// Returns a reference to a static string, so the setter writes through it and databasePath() sees
// the change at its next call.
QString& databaseOverride()
{
    static QString path;
    return path;
}
} // namespace

ProvSelectionViewController::ProvSelectionViewController(QObject* parent) : PlaceSelectionViewController(parent)
{
    setObjectName(u"ProvSelectionViewController"_s);
}

QString ProvSelectionViewController::databasePath()
{
    if (!databaseOverride().isEmpty())
        return databaseOverride();
    return QDir(Resources::resourcePath()).filePath(u"cityTable.db"_s);
}

void ProvSelectionViewController::setDatabasePathForTests(const QString& path)
{
    databaseOverride() = path;
}

QString ProvSelectionViewController::screenTitle() const
{
    return u"选择省份"_s;
}

QString ProvSelectionViewController::keywordPlaceholder() const
{
    return u"请输入省份关键字"_s;
}

void ProvSelectionViewController::viewDidLoad()
{
    // Must run before the base method, which copies fullList() into the shown list.
    getAllProvinces();
    PlaceSelectionViewController::viewDidLoad();
}

void ProvSelectionViewController::getAllProvinces()
{
    // Only a non-empty list counts as read; after an empty result the next call queries the
    // database again.
    if (!m_provinceNameArray.isEmpty())
        return;
    m_provinceNameArray = CityTable(databasePath()).provinceNames();
    resetDataSource();
}

QStringList ProvSelectionViewController::getAllCities(const QString& province)
{
    return CityTable(databasePath()).cityNames(province);
}

void ProvSelectionViewController::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    UINavigationController* nav = navigationController();
    if (!nav)
        return;
    // Ignores a tap while a city screen is already on the stack, so a quick second tap can't push
    // another one.
    for (UIViewController* screen : nav->viewControllers()) {
        if (qobject_cast<CitySelectionViewController*>(screen))
            return;
    }
    table->deselectRowAtIndexPath(path, true);
    hideKeyboard();
    // Taken from the shown list, since the row number refers to the filtered names.
    const QString province = tableDataSource().value(path.row);
    const QStringList cities = sortCountyCityWithProvince(province, getAllCities(province));
    nav->pushViewController(new CitySelectionViewController(cities, province, this), true);
}

void ProvSelectionViewController::selectedCity(const QString& text)
{
    // The text arrives finished, either joined by resultForCity() or typed on the city screen, so
    // no province is added here.
    if (m_delegate)
        m_delegate->selectedProv(text);
}

void ProvSelectionViewController::handOnFreeEntry(const QString& text)
{
    if (m_delegate)
        m_delegate->selectedProv(text);
}
