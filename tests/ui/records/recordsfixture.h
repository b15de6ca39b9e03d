#pragma once

// The login's phone window and local bank, which here also answers the
// payment records and the logout; page answers are built from a few
// numbers, and the bank's day is fixed so that ranges are known.

#include "ui/login/loginfixture.h"

#include "core/records/payeedatamanager.h"
#include "core/records/payeelistdata.h"
#include "screens/records/list/recordview.h"
#include "screens/records/list/recordviewcontroller.h"
#include "screens/shell/homedestinations.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLabel>

class RecordsFixture : public LoginFixture
{
public:
    static inline const QStringList kRecordInterfaces = {
        QStringLiteral("qryPaymentHistory"),
        QStringLiteral("logout"),
        QStringLiteral("qryReceiveAccount"),
    };

    bool setUp()
    {
        if (!LoginFixture::setUp())
            return false;
        // The login's table learns the interfaces of the records and the logout.
        DeploymentConfig config = DeploymentConfig::current();
        QJsonObject server = config.urls.value(QStringLiteral("serverInterface")).toObject();
        for (const QString& name : kRecordInterfaces) {
            server.insert(name, QJsonObject{{QStringLiteral("urlString"), name}});
            reply(name, QByteArray());
        }
        config.urls.insert(QStringLiteral("serverInterface"), server);
        DeploymentConfig::setCurrent(config);
        PayeeDataManager::sharedPayeeDataManager().reset();
        HomeDestinations::reset();
        HomeDestinations::setRecordsFactory([](bool isLogin) { return new RecordViewController(isLogin); });
        setSystemDate(QDate(2013, 5, 31));
        return true;
    }

    void tearDown()
    {
        HomeDestinations::reset();
        LoginFixture::tearDown();
    }

    // The bank's time at launch: noon of day.
    static void setSystemDate(const QDate& day)
    {
        GlobalDataManager::sharedDataManager().dataDic().insert(
            kGlobalDataManager_SystemTime,
            QString::number(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()));
    }

    // A page of records: n rows numbered from first, and the page's fields.
    static QByteArray page(const QByteArray& pageIndex, int pageSize, int count, int n, int first = 0,
                           const QByteArray& state = "0")
    {
        QByteArray list = "<tranHistoryList>";
        for (int i = first; i < first + n; ++i)
            list += "<Element><tranDate>2013-05-20 10:00:00</tranDate><tranAmt>" + QByteArray::number(i + 1)
                    + ".5</tranAmt><userName>payee" + QByteArray::number(i) + "</userName><tranState>" + state
                    + "</tranState></Element>";
        list += "</tranHistoryList>";
        return list + "<pageIndex>" + pageIndex + "</pageIndex><pageSize>" + QByteArray::number(pageSize)
               + "</pageSize><count>" + QByteArray::number(count) + "</count>";
    }

    // Answers every page request by its pageIndex: pageSize records a page
    // of count in all.
    void servePages(int pageSize, int count)
    {
        route(QStringLiteral("qryPaymentHistory"), [pageSize, count](const FixtureServer::Request& r) {
            const int index = value(QString::fromUtf8(r.body), QStringLiteral("pageIndex")).toInt();
            const int first = (index - 1) * pageSize;
            const int n = qBound(0, count - first, pageSize);
            return FixtureServer::Reply::xml(envelope(page(QByteArray::number(index), pageSize, count, n, first)));
        });
    }

    // This run's receipt records as the receive side keeps them.
    static void storeReceipts(const QByteArray& elements)
    {
        const QList<PayeeListData> list = PayeeDataManager::parserPayeeListData(
            XmlTreeBuilder::parse(envelope("<payeeStateList>" + elements + "</payeeStateList>")).tree);
        GlobalDataManager::sharedDataManager().dataDic().insert(kGlobalDataManager_QryReceiptRecord,
                                                                QVariant::fromValue(list));
    }

    // Names of the visible rows of a records list, in order, and the texts of one.
    static QStringList rowNames(RecordView* view)
    {
        QStringList names;
        UITableView* table = view->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (UITableViewCell* cell = table->cellForRowAtIndexPath({0, row}))
                names << cell->objectName();
        return names;
    }
    static QStringList rowTexts(RecordView* view, int row)
    {
        QStringList texts;
        if (UITableViewCell* cell = view->tableView()->cellForRowAtIndexPath({0, row}))
            for (const char* name : {"dateLabel", "moneyLabel", "nameLabel", "stateLabel"})
                if (auto* label = cell->findChild<QLabel*>(QString::fromLatin1(name)))
                    texts << label->text();
        return texts;
    }
};
