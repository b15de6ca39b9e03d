#pragma once

#include <QList>
#include <QWidget>
#include <memory>

class QScrollArea;
class ZQFAQModel;

// The answers, one vertically scrollable page per question side by side in
// a horizontally paged container that does not scroll by itself; only the
// chosen page and its neighbours are placed, and the container stands on
// the chosen one.
class ZQFAQAnswerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTopPictureY = 15;
    static constexpr int kTopPictureHeight = 50;
    static constexpr int kLineHeight = 20;
    static constexpr int kPhotoHeight = 174;

    ZQFAQAnswerView(const QRect& frame, std::shared_ptr<const ZQFAQModel> model, int currindex,
                    QWidget* parent = nullptr);

    int currentIndex() const { return m_nCurrentIndex; }
    QList<QScrollArea*> pages() const { return m_pages; }
    QScrollArea* currentPage() const { return m_pages.value(m_nCurrentIndex); }
    QWidget* pagedContainer() const { return m_pStrip; }
    // The scrollable height of the page of a question.
    int pageContentHeight(int index) const;

private:
    QScrollArea* newPage(int index);

    std::shared_ptr<const ZQFAQModel> m_model;
    QWidget* m_pClip;
    QWidget* m_pStrip;
    QList<QScrollArea*> m_pages;
    int m_nCurrentIndex;
};
