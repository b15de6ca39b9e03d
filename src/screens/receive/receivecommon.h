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


// Small pieces every receiving screen shares: the tracking values of a page,
// the navigation bar buttons, the signed prefix, the busy indicator and the
// short messages, the grouped form tables, and the colours of the receiving
// texts.
namespace ReceiveCommon {

// The frame of a screen's view below a navigation bar, in points.
QRect contentFrame();

// "WT.zq_cgn" = "摇一摇转账应用", "WT.zq_cgs" = group, "toa.servtype" = "query".
QStringList trackValues(const QString& group);

// The bar's back button: "返回" on "common_btn_back.png", 52 by 31.
UIButton* newBackButton(QObject* target, std::function<void()> action);
// A bar button with a title on "common_btn_roundedRect.png", 58 by 31.
UIButton* newRoundedBarButton(const QString& title, QObject* target, std::function<void()> action);

// The signed prefix with the server day: "&channelType=8&timeStamp=…&signData=…&deviceID=…".
QString signedPrefix();

// The busy indicator with the localised "网络连接中" over view, until hideBusy.
void showBusy(QWidget* view);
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
// A footer with the centred "确定" button that runs action.
UIButton* addSureFooter(UITableView* table, QObject* target, std::function<void()> action);
// The picture of row in a group of rows: top, middle, bottom, or all round.
QString groupedCellBackgroundName(int row, int rows);
UIImage groupedCellBackground(int row, int rows);
// A dark grey label on a row that lets taps through to the row.
QLabel* newRowLabel(const QString& text, const QRect& frame, const QFont& font, QWidget* cell);
// The columns of the account forms' rows: the title left, the value or
// field right of it, a row high.
QRect formTitleFrame(int height);
QRect formValueFrame(int height);
// A row title of the account forms, in the title column.
QLabel* newFormTitle(const QString& text, int height, QWidget* cell);
// The body of "addOrModifyOrDeleteReceiveAccount", fields in the server's
// order; a modified current account carries its accountSeqID.
QString accountSendBody(const QString& bankName, const QString& accountName, const QString& accountNum);

QColor darkGrey();   // 79, 82, 87
QColor green();      // 56, 142, 70
QColor red();        // 194, 27, 1

} // namespace ReceiveCommon
