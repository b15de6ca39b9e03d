#pragma once

#include "screens/common/screencommon.h"

#include <QColor>
#include <QString>
#include <functional>

class QObject;
class QWidget;
class UIButton;
class UITableView;

// Pieces every receiving screen shares: those of all screens (ScreenCommon),
// the signed prefix, the busy indicator with its one text, the form footer,
// the account body and the colours of the receiving texts.
namespace ReceiveCommon {

using ScreenCommon::addBackground;
using ScreenCommon::contentFrame;
using ScreenCommon::darkGrey;
using ScreenCommon::errCode;
using ScreenCommon::formTitleFrame;
using ScreenCommon::formValueFrame;
using ScreenCommon::groupedCellBackground;
using ScreenCommon::groupedCellBackgroundName;
using ScreenCommon::hideBusy;
using ScreenCommon::isSuccess;
using ScreenCommon::newBackButton;
using ScreenCommon::newFormTable;
using ScreenCommon::newFormTitle;
using ScreenCommon::newRoundedBarButton;
using ScreenCommon::newRowLabel;
using ScreenCommon::showMessage;
using ScreenCommon::trackValues;

// The signed prefix with the server day: "&channelType=8&timeStamp=…&signData=…&deviceID=…".
QString signedPrefix();

// The busy indicator with the localised "网络连接中" over view, until hideBusy.
void showBusy(QWidget* view);
// A footer with the centred "确定" button that runs action.
UIButton* addSureFooter(UITableView* table, QObject* target, std::function<void()> action);
// The body of "addOrModifyOrDeleteReceiveAccount", fields in the server's
// order; a modified current account carries its accountSeqID.
QString accountSendBody(const QString& bankName, const QString& accountName, const QString& accountNum);

QColor green();      // 56, 142, 70
QColor red();        // 194, 27, 1

} // namespace ReceiveCommon
