/*
 * Draws the about page as a table of two sections: one tall row with picture, name and
 * description, then two rows with a caption and a value. The table calls back into the view for
 * row heights and cells. The height of the tall row depends on the wrapped description, so
 * descriptionRowHeight() serves both the row and the label inside it.
 */
#include "screens/settings/about/aboutview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTextInset = 20;
constexpr int kIconSize = 57;
constexpr int kIconTop = 30;
// The description starts below the picture and its name.
constexpr int kTextTop = 150;
} // namespace

AboutView::AboutView(const QRect& frame, QWidget* parent)
    : QWidget(parent),
      m_descriptionText(u"“Norvane快付”应用针对用户的快速支付需求，采用收付多方同时摇动手机的方式，实现简单、快捷的付款、收款体验。"_s)
{
    setGeometry(frame);
    ScreenCommon::addBackground(this);
    // The description is set in the initializer list, so it is ready when the table asks for the
    // height of the first row.
    m_pTableView = ScreenCommon::newFormTable(this, this, this);
    m_pTableView->reloadData();
}

int AboutView::descriptionRowHeight() const
{
    // Font size and width must equal those of the description label below, or the measured lines
    // would break elsewhere and the text could be cut off. The height of 10000 is only ample room,
    // so the width alone decides the wrapping.
    const QFontMetrics metrics(UIFont::systemFontOfSize(12));
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, PhoneScreen::kWidth - 40, 10000),
                                               Qt::TextWordWrap | Qt::AlignLeft, m_descriptionText);
    // Of the 182, 150 is the space above the text (kTextTop) and 32 is left below it. A text 45
    // high gives a row of 227, and the cell subtracts 182 again to size the label.
    return wrapped.height() + 182;
}

int AboutView::heightForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    return path.section == 0 ? descriptionRowHeight() : kInfoRowHeight;
}

UITableViewCell* AboutView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new UITableViewCell;
    cell->setSelectionEnabled(false);
    // Must agree with numberOfRowsInSection(), because the background is picked from the row's
    // place among its section's rows.
    const int rows = path.section == 0 ? 1 : 2;
    cell->setBackgroundImage(ScreenCommon::groupedCellBackground(path.row, rows));
    const int width = PhoneScreen::kWidth - 10;
    if (path.section == 0) {
        newImageViewWithImage(UIImage::imageNamed(u"Icon.png"_s),
                              QRect((width - kIconSize) / 2, kIconTop, kIconSize, kIconSize), cell)
            ->setObjectName(u"iconImage"_s);
        // The picture ends at 30 + 57 = 87, so the name spans 99 to 129 and stays clear of the
        // description at 150.
        QLabel* name = ScreenCommon::newRowLabel(QGuiApplication::applicationDisplayName(),
                                                  QRect(0, kIconTop + kIconSize + 12, width, 30),
                                                  UIFont::boldSystemFontOfSize(16), cell);
        name->setAlignment(Qt::AlignCenter);
        QLabel* text = ScreenCommon::newRowLabel(
            m_descriptionText, QRect(kTextInset - 5, kTextTop, PhoneScreen::kWidth - 40, descriptionRowHeight() - 182),
            UIFont::systemFontOfSize(12), cell);
        text->setObjectName(u"descriptionLabel"_s);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return cell;
    }
    const bool nameRow = path.row == 0;
    ScreenCommon::newRowLabel(nameRow ? u"软件名称"_s : u"版本号"_s, QRect(15, 0, 100, kInfoRowHeight),
                               UIFont::systemFontOfSize(15), cell);
    // Starting at 110 with a width of width - 125, the value ends 15 before the right edge,
    // matching the 15 left of the caption.
    QLabel* value = ScreenCommon::newRowLabel(
        nameRow ? QGuiApplication::applicationDisplayName() : QCoreApplication::applicationVersion(),
        QRect(110, 0, width - 125, kInfoRowHeight), UIFont::systemFontOfSize(15), cell);
    value->setObjectName(nameRow ? u"displayNameLabel"_s : u"versionLabel"_s);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}
