/*
 * Fills a state folder with a default launch configuration and terms page and leaves files that
 * already exist as they are. ensure writes one after the other and stops at the first failure,
 * with the reason in error.
 */
#include "sandbox/lib/statefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
bool writeIfMissing(const QString& path, const QString& content, QString* error)
{
    // Existence alone counts, so edited files survive a restart, and an emptied one is not filled
    // again.
    if (QFileInfo::exists(path))
        return true;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves no
    // partial file that the check above would accept next time.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    f.write(content.toUtf8());
    // A failed write makes commit fail too, so this one test covers both.
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
} // namespace

// The placeholders are stored as they stand; SystemDesk::appConfig fills them in when it serves
// the file. That replacement covers XML comments too, so a placeholder spelled out in the comment
// would be served as an address.
QString StateFiles::defaultAppConfig()
{
    // The text begins right after the opening parenthesis because an XML declaration must be the
    // very first thing in a document.
    return QStringLiteral(R"xml(<?xml version="1.0" encoding="UTF-8"?>
<!-- Launch configuration of the sandbox bank. Edit and save: the next launch
     of a phone reads it. Addresses written with the SERVER placeholder
     (dollar sign, braces) point at this server.
     SysMaintenance: "true" puts the client into maintenance.
     NoticeViewer/isActive: "YES" shows the notice between startTime and endTime.
     IOS_latestVersion and IOS_upgradeList: version policy (updateState 0 offer,
     1 require, 2 fine). ClientEveryTime / ClientTimeOut: polling in seconds. -->
<Application>
  <IOS_latestVersion>1.23</IOS_latestVersion>
  <SysMaintenance>false</SysMaintenance>
  <SysMaintenanceMsg></SysMaintenanceMsg>
  <NoticeViewer>
    <isActive>NO</isActive>
    <startTime>2024-01-01 00:00:00</startTime>
    <endTime>2099-12-31 23:59:59</endTime>
    <title>尊敬的Norvane银行客户：</title>
    <contentList>
      <Element><text>沙箱银行仅用于测试，所有账户和资金均为演示数据。</text></Element>
      <Element><text>如有疑问，请通过“意见反馈”联系我们。</text></Element>
    </contentList>
    <footerName>Norvane银行股份有限公司</footerName>
    <footerDate></footerDate>
  </NoticeViewer>
  <IOS_upgradeList>
    <Element>
      <version>1.23</version>
      <updateDetails>新版本已发布，建议您立即升级。</updateDetails>
      <updateState>2</updateState>
    </Element>
  </IOS_upgradeList>
  <IOS_forceHintMsg>您的版本过低，请升级到最新版本后使用。</IOS_forceHintMsg>
  <IOS_appUpdataUrl>${SERVER}/config/download</IOS_appUpdataUrl>
  <IOS_ProtocolAddress>${SERVER}/config/terms</IOS_ProtocolAddress>
  <IOS_QRCodeImageUrl>${SERVER}/config/qrcode.png</IOS_QRCodeImageUrl>
  <IOS_appSuggestUrl>${SERVER}/config/suggest</IOS_appSuggestUrl>
  <ClientEveryTime>5</ClientEveryTime>
  <ClientTimeOut>120</ClientTimeOut>
</Application>
)xml");
}

QString StateFiles::defaultTerms()
{
    return QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<h3>摇一摇转账服务用户许可协议</h3>"
        "<p>欢迎使用Norvane银行摇一摇转账服务（以下简称“本服务”）。本页面由沙箱银行提供，仅用于测试。</p>"
        "<p>一、您使用本服务付款前，须使用本行网银用户名和密码登录，并在首次使用的设备上完成设备绑定。</p>"
        "<p>二、您应妥善保管用户名、登录密码、取款密码和手机动态密码，不得向任何人泄露。</p>"
        "<p>三、付款前请仔细核对收款人姓名、开户行和账号；付款一经提交，银行即按您的指令办理。</p>"
        "<p>四、本服务需要获取您的位置信息，仅用于匹配同时摇动手机的付款人和收款人。</p>"
        "<p>五、点击“同意”即表示您已阅读并同意本协议的全部内容。</p>"
        "</body></html>\n");
}

// stateDir must already exist, as nothing here creates it and a file cannot be opened in an absent
// folder.
bool StateFiles::ensure(const QString& stateDir, QString* error)
{
    const QDir d(stateDir);
    return writeIfMissing(d.filePath(QStringLiteral("app_config.xml")), defaultAppConfig(), error)
        && writeIfMissing(d.filePath(QStringLiteral("terms.html")), defaultTerms(), error);
}
