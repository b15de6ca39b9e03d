/*
 * Fills a table with the FAQ questions and passes a tap on to the list screen. The constructor
 * wires the table to this object, which then supplies the row count, the cells and the row height
 * from the shared model. A tap stores the row and calls the screen found through
 * ZQFAQViewControl::share(), which reads the row back through selectedIndex().
 */
#include "screens/settings/faq/zqfaqview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/settings/faq/zqfaqmodel.h"
#include "screens/settings/faq/zqfaqviewcontrol.h"
#include "widgets/controlfactory.h"

#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLabelX = 15;
constexpr int kLabelWidth = 270;

// The largest font up to 15 points in which text fits two lines of the label.
QFont fittingFont(const QString& text)
{
    // Tries 15, 14.5 and so on down to 9.5; if none of them fits, 9 is returned without measuring.
    for (double size = 15; size > 9; size -= 0.5) {
        const QFont font = UIFont::systemFontOfSize(size);
        const QFontMetrics metrics(font);
        // Wraps the text at the label's width; the height of 1000 leaves it free to grow, so the
        // result shows how many lines it needs.
        const QRect r = metrics.boundingRect(QRect(0, 0, kLabelWidth, 1000), Qt::TextWordWrap, text);
        if (r.height() <= 2 * metrics.lineSpacing())
            return font;
    }
    return UIFont::systemFontOfSize(9);
}
} // namespace

ZQFAQView::ZQFAQView(const QRect& frame, std::shared_ptr<const ZQFAQModel> model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model))
{
    setGeometry(frame);
    m_pTableView = new UITableView(this);
    m_pTableView->setObjectName(u"m_pTableView"_s);
    m_pTableView->setGeometry(rect());
    // Data source and delegate are set before reloadData, since the rows come from them; m_model
    // is already in place from the initializer list.
    m_pTableView->setDataSource(this);
    m_pTableView->setDelegate(this);
    const UIImage footerImage = UIImage::imageNamed(u"MyAccountBook_BottomTable_Class_img.png"_s);
    auto* footer = new UIImageView(footerImage);
    footer->setObjectName(u"footerImage"_s);
    // A missing picture still leaves a footer 24 high.
    footer->resize(PhoneScreen::kWidth, footerImage.isNull() ? 24 : footerImage.size().height());
    m_pTableView->setTableFooterView(footer);
    m_pTableView->reloadData();
}

int ZQFAQView::numberOfRowsInSection(UITableView*, int)
{
    // Counts listData while the cells read listArray; loadData gives both one entry per question,
    // so they agree.
    return m_model ? int(m_model->listData.size()) : 0;
}

UITableViewCell* ZQFAQView::cellForRowAtIndexPath(UITableView*, const IndexPath& path)
{
    auto* cell = new UITableViewCell;
    cell->setBackgroundImage(UIImage::imageNamed(u"setting_faq_cell.png"_s));
    cell->setSelectedBackgroundImage(UIImage::imageNamed(u"setting_faq_cell_high.png"_s));
    const QString question = m_model ? m_model->listArray.value(path.row) : QString();
    QLabel* label = newLabelWithText(question, QRect(kLabelX, 4, kLabelWidth, kRowHeight - 8), fittingFont(question),
                                     QColor(69, 61, 41), cell);
    label->setObjectName(u"questionLabel"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Label and arrow let the mouse through, so a tap on them lands on the cell beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* arrow = newImageViewWithImage(UIImage::imageNamed(u"common_icon_arrow.png"_s),
                                        QRect(PhoneScreen::kWidth - 28, (kRowHeight - 13) / 2, 8, 13), cell);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

void ZQFAQView::didSelectRowAtIndexPath(UITableView* table, const IndexPath& path)
{
    table->deselectRowAtIndexPath(path, true);
    // Must be stored before showFAQAnswer, which reads it to choose the answer page.
    m_nSelectedIndex = path.row;
    if (ZQFAQViewControl* list = ZQFAQViewControl::share())
        list->showFAQAnswer();
}
