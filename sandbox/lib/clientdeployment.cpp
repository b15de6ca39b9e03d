/*
 * Builds the client's configuration as one JSON object and saves it to a file. build derives every
 * address from a single base URL and files them under one environment name, taking the bank's
 * interface table from serverInterfaces. write then replaces the target file in one step, so a
 * reader finds either the old configuration or the whole new one.
 */
#include "sandbox/lib/clientdeployment.h"

#include <QFileDevice>
#include <QJsonDocument>
#include <QSaveFile>

// build uses each name both as the key of its entry and as its urlString, so an interface missing
// here is missing from the client's table.
QStringList ClientDeployment::serverInterfaces()
{
    return {QStringLiteral("qryEbankSysTime"), QStringLiteral("logout"), QStringLiteral("qryReceiveAccount"),
            QStringLiteral("newLogin2"), QStringLiteral("queryUserInfo"), QStringLiteral("qryOtpMobile"),
            QStringLiteral("sendSmsOTP"), QStringLiteral("verifyOTP"), QStringLiteral("qryPayerAccountList"),
            QStringLiteral("qryAccBalance"), QStringLiteral("qryRcvAccountListForPayment"),
            QStringLiteral("getDuplicatedOrderAjax"), QStringLiteral("allBankTransfer"),
            QStringLiteral("qryReceiveConfrimResult"), QStringLiteral("allBankTransferConfirm"),
            QStringLiteral("qryBankList"), QStringLiteral("addOrModifyOrDeleteReceiveAccount"),
            QStringLiteral("sendReceiveRequest"), QStringLiteral("qryReceiveStateResult"),
            QStringLiteral("enterReceiveStateResult"), QStringLiteral("qryPaymentHistory"),
            QStringLiteral("getVcode")};
}

QJsonObject ClientDeployment::build(const QString& baseUrl, const QString& signKey, const QString& modulusHex,
                                    const QString& caCertificatePath)
{
    const QString env = QStringLiteral("sandbox");
    // Wraps an address under the environment's name: for a base B, the path "/config/app_config"
    // gives {"sandbox": "B/config/app_config"}. The path brings its own slash, so a base that
    // ended in one would double it.
    auto custom = [&](const QString& path) {
        QJsonObject o;
        o.insert(env, QString(baseUrl + path));
        return o;
    };

    QJsonObject server;
    for (const QString& name : serverInterfaces())
        server.insert(name, QJsonObject{{QStringLiteral("urlString"), name}});

    QJsonObject customInterfaces;
    customInterfaces.insert(QStringLiteral("app_config"), custom(QStringLiteral("/config/app_config")));
    customInterfaces.insert(QStringLiteral("TumoFaq"), custom(QStringLiteral("/config/TumoFaq")));
    QJsonObject contact = custom(QStringLiteral("/config/contactUs"));
    contact.insert(QStringLiteral("noParser"), true);   // the answer is plain text
    customInterfaces.insert(QStringLiteral("contactUs"), contact);

    QJsonObject urls;
    // The same env variable supplies this value and the keys under serverAddress and
    // customInterface, which keeps the selected environment and the addresses in step.
    urls.insert(QStringLiteral("ZQ_ENVIRONMENT"), env);
    urls.insert(QStringLiteral("serverAddress"), QJsonObject{{env, QString(baseUrl + QStringLiteral("/bank"))}});
    urls.insert(QStringLiteral("serverInterface"), server);
    urls.insert(QStringLiteral("customInterface"), customInterfaces);
    urls.insert(QStringLiteral("requestTimeout"), 30);
    urls.insert(QStringLiteral("dataType"), 0);
    urls.insert(QStringLiteral("Debug"), false);
    urls.insert(QStringLiteral("networkActivityIndicatorVisible"), false);

    QJsonObject collect;
    collect.insert(QStringLiteral("ZQ_ENVIRONMENT"), env);
    collect.insert(QStringLiteral("serverAddress"), QJsonObject{{env, QString(baseUrl + QStringLiteral("/collect"))}});
    // Only two interfaces are collected, so they are written out here and not taken from
    // serverInterfaces.
    collect.insert(QStringLiteral("serverInterface"),
                   QJsonObject{{QStringLiteral("clientBasicInfo"),
                                QJsonObject{{QStringLiteral("urlString"), QStringLiteral("clientBasicInfo")}}},
                               {QStringLiteral("clientActionInfo"),
                                QJsonObject{{QStringLiteral("urlString"), QStringLiteral("clientActionInfo")}}}});
    collect.insert(QStringLiteral("customInterface"), QJsonObject());
    collect.insert(QStringLiteral("requestTimeout"), 30);
    collect.insert(QStringLiteral("Debug"), false);

    QJsonObject o;
    o.insert(QStringLiteral("Urls"), urls);
    o.insert(QStringLiteral("CollectUrls"), collect);
    o.insert(QStringLiteral("signKey"), signKey);
    o.insert(QStringLiteral("rsaModulus"), modulusHex);
    o.insert(QStringLiteral("caCertificates"), caCertificatePath);
    o.insert(QStringLiteral("analyticsUrl"), QString(baseUrl + QStringLiteral("/analytics")));
    o.insert(QStringLiteral("appStoreReviewUrl"), QString(baseUrl + QStringLiteral("/config/suggest")));
    o.insert(QStringLiteral("appStoreUrl"), QString(baseUrl + QStringLiteral("/config/download")));
    return o;
}

// Returns false on failure and then describes it in error, which may be null if the caller does
// not need the text.
bool ClientDeployment::write(const QString& file, const QJsonObject& o, QString* error)
{
    // QSaveFile writes to a temporary file and renames it over the target in commit(). Any return
    // before that leaves an existing configuration untouched.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(file, f.errorString());
        return false;
    }
    // The result is not tested here because QSaveFile remembers a failed write and makes commit()
    // fail. The permissions are set before the commit, so they are in place when the file appears
    // under its final name.
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    // It carries the signature key: owner only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(file, f.errorString());
        return false;
    }
    return true;
}
