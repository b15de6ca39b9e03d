#pragma once

#include "core/tree/node.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uiimage.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QFont;
class QLabel;
class QObject;
class QWidget;
class UITableView;
class UITableViewDataSource;
class UITableViewDelegate;

// Small pieces the screens below a navigation bar share: the tracking values
// of a page, the bar buttons, the busy indicator and the short messages,
// the answer check, the grouped form tables and the dark text colour.
namespace ScreenCommon {

// The frame of a screen's view below a navigation bar, in points.
QRect contentFrame();

// "WT.zq_cgn" = "摇一摇转账应用", "WT.zq_cgs" = group, "toa.servtype" = "query".
QStringList trackValues(const QString& group);
// The values of a button click on the page titled pageTitle:
// "wt_click " = "page", "WT.obj" = "button", "WT.pagetitle" = pageTitle.
QStringList clickTrackValues(const QString& pageTitle);

// The bar's back button: "返回" on "common_btn_back.png", 52 by 31.
UIButton* newBackButton(QObject* target, std::function<void()> action);
// A bar button with a title on "common_btn_roundedRect.png", 58 by 31.
UIButton* newRoundedBarButton(const QString& title, QObject* target, std::function<void()> action);

// The loading overlay with text over view, until hideBusy.
void showBusy(QWidget* view, const QString& text);
void hideBusy(QWidget* view);
// A short message over view that hides by itself.
void showMessage(QWidget* view, const QString& text);

// The server's answer code, "" when there is none.
QString errCode(const Node& data);
bool isSuccess(int netState, const Node& data);

// The screen background "common_img_bg.png" over the whole of view.
void addBackground(QWidget* view);
// The grouped table over the whole of view, rows inset by 5, asking view's
// source and delegate.
UITableView* newFormTable(QWidget* view, UITableViewDataSource* source, UITableViewDelegate* delegate);
// A footer 80 high with a centred "common_btn_bigRoundedRect.png" button
// (named "m_pSureButton") titled title that runs action.
UIButton* addFooterButton(UITableView* table, const QString& title, QObject* target, std::function<void()> action);
// The picture of row in a group of rows: top, middle, bottom, or all round.
QString groupedCellBackgroundName(int row, int rows);
UIImage groupedCellBackground(int row, int rows);
// A grouped cell picture by name, with the caps of the cell pictures.
UIImage cellBackgroundNamed(const QString& name);
// A dark grey label on a row that lets taps through to the row.
QLabel* newRowLabel(const QString& text, const QRect& frame, const QFont& font, QWidget* cell);
// The columns of the form rows: the title left, the value or field right
// of it, a row high.
QRect formTitleFrame(int height);
QRect formValueFrame(int height);
// A row title of the forms, in the title column.
QLabel* newFormTitle(const QString& text, int height, QWidget* cell);

QColor darkGrey();   // 79, 82, 87

} // namespace ScreenCommon
