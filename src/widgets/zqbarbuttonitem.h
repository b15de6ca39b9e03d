#pragma once

#include <QAbstractButton>

// A bordered bar item of a black translucent bar: a dark rounded button
// with a white title, as wide as its title needs.
class ZQBarButtonItem : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZQBarButtonItem(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
