/*
 * Runs a place list with one text field that serves two modes, told apart by m_isOtherActived. In
 * search mode the text narrows m_tableDataSource, the copy of fullList() that the table reads for
 * its row count, heights and cells. In free-entry mode the same field and button take a typed
 * name, which goes to the subclass through handOnFreeEntry(). Subclasses provide the list and
 * texts, and fullList() must be filled before viewDidLoad() here copies it.
 */
#include "screens/settings/citypicker/placeselectionviewcontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"
#include "widgets/uitextfield.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFieldHeight = 30;
// Centres the field in the bar: (44 - 30) / 2 = 7.
constexpr int kFieldY = (PlaceSelectionViewController::kSearchBarHeight - kFieldHeight) / 2;
constexpr int kLabelWidth = 70;
constexpr int kButtonWidth = 58;
const QRect kSearchFieldFrame(10, kFieldY, 236, kFieldHeight);
// The field gives up 70 on the left to the "其他城市:" label: it runs from 80 with a width of 166, so
// its right edge stays at 246 as in search mode.
const QRect kEntryFieldFrame(10 + kLabelWidth, kFieldY, 236 - kLabelWidth, kFieldHeight);
} // namespace

PlaceSelectionViewController::PlaceSelectionViewController(QObject* parent) : UIViewController(parent) {}

void PlaceSelectionViewController::viewDidLoad()
{
    setTitle(screenTitle());
    ScreenCommon::addBackground(view());
    // Back goes one screen up the stack, unlike popToFeedback(), which returns to its root.
    setLeftBarButtonItem(ScreenCommon::newBackButton(this, [this] {
        if (UINavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
    }));
    m_pOtherButton = ScreenCommon::newRoundedBarButton(u"其他"_s, this, [this] { otherButtonEvents(m_pOtherButton); });
    m_pOtherButton->setObjectName(u"otherButton"_s);
    setRightBarButtonItem(m_pOtherButton);

    auto* bar = new QWidget(view());
    bar->setObjectName(u"searchBar"_s);
    bar->setGeometry(0, 0, PhoneScreen::kWidth, kSearchBarHeight);
    m_pOtherCityLabel = newLabelWithText(u"其他城市:"_s, QRect(10, kFieldY, kLabelWidth, kFieldHeight),
                                         UIFont::systemFontOfSize(14), ScreenCommon::darkGrey(), bar);
    m_pOtherCityLabel->setObjectName(u"otherCityLabel"_s);
    m_pOtherCityLabel->hide();
    m_pSearchField = new UITextField(bar);
    m_pSearchField->setObjectName(u"searchField"_s);
    m_pSearchField->setGeometry(kSearchFieldFrame);
    m_pSearchField->setFont(UIFont::systemFontOfSize(14));
    m_pSearchField->setPlaceholderText(keywordPlaceholder());
    m_pSearchField->setStyleSheet(u"QLineEdit { background: white; border: 1px solid rgb(200, 200, 200); "
                                  "border-radius: 4px; padding-left: 4px; }"_s);
    // textChanged also fires when code changes the text, which is why otherButtonEvents() blocks
    // signals while it clears the field.
    connect(m_pSearchField, &QLineEdit::textChanged, this, [this] { editAction(m_pSearchField); });
    m_pSearchButton = newButtonWithImage(UIImage::imageNamed(u"common_btn_roundedRect.png"_s), UIImage(),
                                         QRect(PhoneScreen::kWidth - 10 - kButtonWidth, (kSearchBarHeight - 31) / 2,
                                               kButtonWidth, 31),
                                         u"搜索"_s, QColor(Qt::white), QColor(Qt::gray), UIFont::boldSystemFontOfSize(13),
                                         this, [this] { search(m_pSearchButton); }, QPointF(0, -1), bar);
    m_pSearchButton->setObjectName(u"searchButton"_s);

    m_pTableView = new UITableView(view());
    m_pTableView->setObjectName(u"m_pTableView"_s);
    const QRect content = ScreenCommon::contentFrame();
    m_pTableView->setGeometry(0, kSearchBarHeight, content.width(), content.height() - kSearchBarHeight);
    m_pTableView->setRowInset(5, 5);
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);
    // Comes last, when data source and delegate are set, so that the reload can already ask for
    // rows.
    resetDataSource();
}

void PlaceSelectionViewController::resetDataSource()
{
    m_tableDataSource = fullList();
    // The table is null until viewDidLoad() creates it; an earlier call only fills the list.
    if (m_pTableView)
        m_pTableView->reloadData();
}

void PlaceSelectionViewController::filterDataSource()
{
    const QString text = m_pSearchField ? m_pSearchField->text() : QString();
    if (text.isEmpty()) {
        resetDataSource();
        return;
    }
    QStringList shown;
    // Filtering starts from the full list each time, not from the shown one, so deleting a letter
    // brings names back.
    for (const QString& name : fullList()) {
        if (name.contains(text, Qt::CaseInsensitive))
            shown.append(name);
    }
    m_tableDataSource = shown;
    if (m_pTableView)
        m_pTableView->reloadData();
}

void PlaceSelectionViewController::editAction(UITextField*)
{
    // In free entry the text is a new name rather than a filter, so typing leaves the list alone.
    if (m_isOtherActived)
        filterDataSource();
}

void PlaceSelectionViewController::search(UIButton*)
{
    const QString text = m_pSearchField->text();
    // In search mode an empty text only shows the placeholder as a hint. Otherwise the filter runs
    // again, although editAction() has normally applied the same text already.
    if (m_isOtherActived) {
        if (text.isEmpty())
            showMessage(keywordPlaceholder());
        else
            filterDataSource();
        return;
    }
    if (text.isEmpty()) {
        showMessage(u"请输入城市名称"_s);
        return;
    }
    hideKeyboard();
    // The text is handed on before the pop, while this screen is still on the stack.
    handOnFreeEntry(text);
    popToFeedback();
}

void PlaceSelectionViewController::otherButtonEvents(UIButton*)
{
    // The flag is flipped first, and everything below follows the new mode. From the initial true,
    // the first press gives false, so freeEntry is true and the buttons read "取消" and "确定".
    m_isOtherActived = !m_isOtherActived;
    const bool freeEntry = !m_isOtherActived;
    m_pOtherButton->setTitle(freeEntry ? u"取消"_s : u"其他"_s);
    m_pSearchButton->setTitle(freeEntry ? u"确定"_s : u"搜索"_s);
    m_pOtherCityLabel->setVisible(freeEntry);
    m_pSearchField->setGeometry(freeEntry ? kEntryFieldFrame : kSearchFieldFrame);
    // Emptied before the mode's rules apply, so the emptying filters nothing.
    const QSignalBlocker quiet(m_pSearchField);
    m_pSearchField->clear();
    m_pSearchField->setPlaceholderText(freeEntry ? u"请输入城市名称"_s : keywordPlaceholder());
    // Back in search mode the field is empty, so the full list must return by hand, as the blocked
    // signal did not trigger it. Entering free entry skips this and keeps the list as last
    // filtered.
    if (!freeEntry)
        resetDataSource();
}

void PlaceSelectionViewController::hideKeyboard()
{
    if (m_pSearchField)
        m_pSearchField->resignFirstResponder();
}

void PlaceSelectionViewController::popToFeedback()
{
    // Popping to the root removes the city and province screens in one step, whichever of them
    // made the choice.
    if (UINavigationController* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void PlaceSelectionViewController::showMessage(const QString& text)
{
    ScreenCommon::showMessage(view(), text);
}

int PlaceSelectionViewController::numberOfRowsInSection(UITableView*, int)
{
    return int(m_tableDataSource.size());
}

int PlaceSelectionViewController::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    // The last row is 6 higher than the others. It is found from the shown list, so filtering can
    // make another row the last, and a single match gets the height of 50.
    return path.row == m_tableDataSource.size() - 1 ? kLastRowHeight : kRowHeight;
}

UITableViewCell* PlaceSelectionViewController::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new UITableViewCell;
    const bool last = path.row == m_tableDataSource.size() - 1;
    // The last row takes the image with the bottom edge, by the same test as in
    // heightForRowAtIndexPath(); the two must stay in step.
    cell->setBackgroundImage(imageScaleNamed(last ? u"common_cell_tableViewCell_Bottom.png"_s
                                                  : u"common_cell_tableViewCell_LeftAndRight.png"_s,
                                             QMarginsF(15, 22, 15, 22)));
    // Taking 6 off the last row leaves 50 - 6 = 44, the label height of the other rows, so the
    // names sit alike in all rows.
    QLabel* name = ScreenCommon::newRowLabel(m_tableDataSource.value(path.row), QRect(15, 0, 240, last ? kLastRowHeight - 6 : kRowHeight),
                                              UIFont::systemFontOfSize(15), cell);
    name->setObjectName(u"placeName"_s);
    cell->setShowsDisclosureIndicator(showsArrow());
    return cell;
}
