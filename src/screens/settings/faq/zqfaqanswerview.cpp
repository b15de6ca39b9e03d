/*
 * Lays out the FAQ answers as pages side by side on one wide strip and shifts the strip so that
 * the chosen page is in view. The constructor builds a page per question with newPage, then moves
 * the chosen one and its neighbours onto the strip; the rest stay hidden children of the view.
 * newPage sizes its content through pageContentHeight, and the two repeat the same layout sums, so
 * they must change together. The answer text comes from the model already cut into lines.
 */
#include "screens/settings/faq/zqfaqanswerview.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uiimageview.h"
#include "screens/settings/faq/zqfaqmodel.h"
#include "widgets/controlfactory.h"
#include "widgets/imagescale.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

using namespace Qt::StringLiterals;

namespace {
constexpr int kPageWidth = PhoneScreen::kWidth;
constexpr int kBoxX = 5;
constexpr int kBoxWidth = 310;
constexpr int kTextX = 20;
constexpr int kTextWidth = 280;
constexpr int kAnswerTopPadding = 16;
// The 16 of kAnswerTopPadding above the first line plus 17 below the last: a box of 5 lines is 5 *
// 20 + 33 = 133 high.
constexpr int kAnswerBoxExtra = 33;
} // namespace

ZQFAQAnswerView::ZQFAQAnswerView(const QRect& frame, std::shared_ptr<const ZQFAQModel> model, int currindex,
                                 QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_nCurrentIndex(currindex)
{
    setGeometry(frame);
    m_pClip = new QWidget(this);
    m_pClip->setObjectName(u"pagedScrollView"_s);
    m_pClip->setGeometry(rect());
    m_pStrip = new QWidget(m_pClip);
    m_pStrip->setObjectName(u"pagedContent"_s);
    const int count = m_model ? int(m_model->listArray.size()) : 0;
    // Index 2 puts the strip at -2 * kPageWidth, which brings page 2 to the left edge of the clip.
    // The max keeps the strip one page wide when there are no questions.
    m_pStrip->setGeometry(-m_nCurrentIndex * kPageWidth, 0, std::max(1, count) * kPageWidth, height());
    for (int i = 0; i < count; ++i)
        m_pages.append(newPage(i));
    // Only the chosen page and its neighbours are in the container.
    for (int i = 0; i < count; ++i) {
        if (i >= m_nCurrentIndex - 1 && i <= m_nCurrentIndex + 1) {
            // Qt hides a widget when its parent changes, so show comes last; the geometry is
            // relative to the strip, not to the view.
            m_pages[i]->setParent(m_pStrip);
            m_pages[i]->setGeometry(i * kPageWidth, 0, kPageWidth, height());
            m_pages[i]->show();
        }
    }
}

// Five lines without a photo give 15 + 50 + 100 + 33 = 198, with one 372. A smaller sum is raised
// to the screen height less 131, and 10 is added in either case. A null model or an index outside
// contentData gives 0.
int ZQFAQAnswerView::pageContentHeight(int index) const
{
    if (!m_model || index < 0 || index >= m_model->contentData.size())
        return 0;
    const int lines = int(m_model->contentData.at(index).size());
    int height = kTopPictureY + kTopPictureHeight + kLineHeight * lines + kAnswerBoxExtra;
    if (m_model->faqData.faqList.value(index).showsPhoto())
        height += kPhotoHeight;
    return std::max(height, PhoneScreen::height() - 131) + 10;
}

// Reads m_model unchecked, so a model must be present; the constructor keeps to this because its
// count is 0 without one.
QScrollArea* ZQFAQAnswerView::newPage(int index)
{
    // Owned by the view; placed into the container only when it is a neighbour.
    auto* page = new QScrollArea(this);
    page->hide();
    page->setObjectName(u"answerPage_%1"_s.arg(index));
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto* content = new QWidget;
    content->setObjectName(u"answerContent"_s);
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->resize(kPageWidth, pageContentHeight(index));

    const ZQFAQDataObject object = m_model->faqData.faqList.value(index);
    auto* top = newImageViewWithImage(UIImage::imageNamed(u"setting_faq_detail_top@2x.png"_s),
                                      QRect(kBoxX, kTopPictureY, kBoxWidth, kTopPictureHeight), content);
    top->setObjectName(u"questionBox"_s);
    // The picture is the parent, so x counts from it: 20 - 5 = 15 lines the question up with the
    // answer lines, which stand at 20 in content.
    QLabel* question = newLabelWithText(m_model->listArray.value(index), QRect(kTextX - kBoxX, 0, kTextWidth, kTopPictureHeight),
                                        UIFont::systemFontOfSize(15), QColor(222, 84, 33), top);
    question->setObjectName(u"questionLabel"_s);
    question->setWordWrap(true);

    const QStringList lines = m_model->contentData.value(index);
    const int boxY = kTopPictureY + kTopPictureHeight;
    const int boxHeight = kLineHeight * int(lines.size()) + kAnswerBoxExtra;
    auto* box = newImageViewWithImage(imageScaleNamed(u"setting_faq_detail_bottom@2x.png"_s),
                                      QRect(kBoxX, boxY, kBoxWidth, boxHeight), content);
    box->setObjectName(u"answerBox"_s);
    for (int i = 0; i < lines.size(); ++i) {
        // The model cut these lines for 15 points and a width of 255; the label is 280 wide and
        // its font bold 14.
        QLabel* line = newLabelWithText(lines.at(i), QRect(kTextX, boxY + kAnswerTopPadding + i * kLineHeight, kTextWidth, kLineHeight),
                                        UIFont::boldSystemFontOfSize(14), QColor(79, 82, 87), content);
        line->setObjectName(u"answerLine"_s);
    }
    if (object.showsPhoto()) {
        const int photoY = boxY + boxHeight;
        auto* frame = newImageViewWithImage(imageScaleNamed(u"bg2#2_0_2_0#.png"_s), QRect(0, photoY, kPageWidth, 177), content);
        frame->setObjectName(u"photoFrame"_s);
        newImageViewWithImage(UIImage::imageNamed(u"smsPreviewFaq.png"_s),
                              QRect((kPageWidth - 285) / 2, 0, 285, 177), frame)
            ->setObjectName(u"smsPreviewFaq"_s);
    }
    // The scroll area takes ownership of content here; before this call it has no parent.
    page->setWidget(content);
    page->viewport()->setAutoFillBackground(false);
    // A finger's drag scrolls the page, as on the phone.
    QScroller::grabGesture(page->viewport(), QScroller::LeftMouseButtonGesture);
    return page;
}
