#pragma once

#include "platform/ui/uiimage.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// The 44-point bar of a navigation stack: draws "common_img_navBar.png" at
// its top left (320 wide, as high as the picture) in place of any platform
// background, the title centred and the top screen's items left and right.
class UINavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit UINavigationBar(QWidget* parent = nullptr);

    // Shows these items (reparented into the bar) and hides those shown before.
    void setItems(const QString& title, QWidget* left, QWidget* right);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    QWidget* leftItem() const { return m_left; }
    QWidget* rightItem() const { return m_right; }

    static constexpr int kItemMargin = 5;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutItems();
    QLabel* m_title;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    UIImage m_background;
    bool m_layingOut = false;
};
