/*
 * Answers requests about the service rather than an account: server time, launch configuration,
 * terms, questions, feedback, collected client data, analytics, the share picture and plain pages.
 * Handlers take the clock, database, state folder and base address from a shared context and
 * return a BankReply whose body may be XML, plain text, JSON, HTML or PNG. The state files are
 * read anew for each request, so an edit shows without a restart.
 */
#include "sandbox/lib/systemdesk.h"

#include "core/format/formathelpers.h"
#include "sandbox/lib/bankcodes.h"
#include "sandbox/lib/bankcontext.h"
#include "sandbox/lib/collectstore.h"
#include "sandbox/lib/sqltransaction.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace BankCodes;

namespace {

// A missing file and an empty one both give an empty array; appConfig turns that into an error,
// terms sends empty content.
QByteArray readStateFile(const QString& dir, const QString& name)
{
    QFile f(QDir(dir).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used by contactUs, whose success and failure differ only in the wording, without an error code.
BankReply text(const QString& t)
{
    BankReply r;
    r.body = t.toUtf8();
    r.contentType = QByteArrayLiteral("text/plain; charset=UTF-8");
    r.outcome = t;
    return r;
}

} // namespace

// The signature is checked first, and each way to fail has its own code, so a wrong phone clock
// can be told from a wrong signature. The time goes out as decimal milliseconds since 1970.
BankReply SystemDesk::qryEbankSysTime(const BankCall& call)
{
    switch (m_ctx.signature->check(call.form)) {
    case SignatureChecker::Result::Ok: break;
    case SignatureChecker::Result::BadChannel: return BankReply::error(kBadChannel, QStringLiteral("渠道类型错误"));
    case SignatureChecker::Result::Forged: return BankReply::error(kSignForged, QStringLiteral("请求签名校验失败"));
    case SignatureChecker::Result::Stale:
        return BankReply::error(kSignStale, QStringLiteral("请求已过期，请校准手机时间后重试"));
    }
    XmlWriter w = XmlWriter::envelope(kOk);
    w.text(QStringLiteral("sysTime"), QString::number(m_ctx.clock.nowMs()));
    return BankReply::envelope(std::move(w));
}

BankReply SystemDesk::appConfig(const BankCall&)
{
    QByteArray xml = readStateFile(m_ctx.stateDir, QStringLiteral("app_config.xml"));
    if (xml.isEmpty())
        return BankReply::error(kSystemBusy, QStringLiteral("配置暂不可用"));
    // The replacement works on bytes, so the file must be in UTF-8 or another encoding that keeps
    // ASCII as it is.
    xml.replace("${SERVER}", m_ctx.baseUrl.toUtf8());
    BankReply r;
    r.body = xml;
    r.outcome = QStringLiteral("config");
    return r;
}

BankReply SystemDesk::terms(const BankCall&)
{
    const QByteArray html = readStateFile(m_ctx.stateDir, QStringLiteral("terms.html"));
    XmlWriter w;
    w.begin(QStringLiteral("data"));
    w.text(QStringLiteral("content"), QString::fromUtf8(html));
    BankReply r;
    r.body = w.finish();
    r.outcome = QStringLiteral("terms");
    return r;
}

BankReply SystemDesk::faq(const BankCall&)
{
    XmlWriter w;
    w.begin(QStringLiteral("faqList"));
    // Without a connection the list is sent empty rather than as an error.
    if (auto c = m_ctx.db.acquire()) {
        // The id settles the order of rows with the same sort value.
        SqlStatement q = c->prepare("SELECT question, answer, photo, memo FROM faq ORDER BY sort, id");
        while (q.next()) {
            w.begin(QStringLiteral("Element"));
            w.text(QStringLiteral("question"), q.text(0));
            w.text(QStringLiteral("answer"), q.text(1));
            w.text(QStringLiteral("photo"), q.text(2));
            w.text(QStringLiteral("memo"), q.text(3));
            w.end();
        }
    }
    BankReply r;
    r.body = w.finish();
    r.outcome = QStringLiteral("faq");
    return r;
}

BankReply SystemDesk::contactUs(const BankCall& call)
{
    const FormBody& f = call.form;
    const QString name = f.value(QStringLiteral("sname")).trimmed();
    const QString mobile = f.value(QStringLiteral("mobile")).trimmed();
    const QString email = f.value(QStringLiteral("email")).trimmed();
    const QString city = f.value(QStringLiteral("city")).trimmed();
    const QString type = f.value(QStringLiteral("type"));
    const QString summary = f.value(QStringLiteral("questionsummary"));
    // sex and subject are optional and stored as sent. The limit of 4000 counts UTF-16 units of
    // the untrimmed summary.
    if (name.isEmpty() || email.isEmpty() || city.isEmpty() || summary.trimmed().isEmpty()
        || !isValidMobileNumber(mobile)
        || !email.contains(u'@') || (type != QLatin1String("1") && type != QLatin1String("2") && type != QLatin1String("3"))
        || summary.size() > 4000)
        return text(QStringLiteral("提交失败：信息不完整或格式不正确"));
    auto c = m_ctx.db.acquire();
    if (!c)
        return text(QStringLiteral("提交失败：系统繁忙"));
    // The order of these locals matters: they are destroyed in reverse, so the statement is reset
    // before the transaction rolls back or frees the writer lock, and the connection outlives
    // both.
    SqlTransaction tx(m_ctx.db, *c);
    SqlStatement ins = c->prepare(
        "INSERT INTO feedback(received_at, sname, sex, mobile, email, city, type, summary, subject) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    ins.bind(1, m_ctx.clock.nowMs()).bind(2, name).bind(3, f.value(QStringLiteral("sex"))).bind(4, mobile);
    ins.bind(5, email).bind(6, city).bind(7, type).bind(8, summary).bind(9, f.value(QStringLiteral("subject")));
    // begun is tested first, because without an open transaction SQLite would commit the insert by
    // itself.
    if (!tx.begun() || !ins.exec() || !tx.commit())
        return text(QStringLiteral("提交失败：系统繁忙"));
    return text(QStringLiteral("提交成功"));
}

// Builds the answer shared by the two collecting handlers: a data element holding errCode, with
// the same code as the outcome.
BankReply SystemDesk::collectAnswer(const QString& code)
{
    XmlWriter w;
    w.begin(QStringLiteral("data"));
    w.text(QStringLiteral("errCode"), code);
    BankReply r;
    r.body = w.finish();
    r.outcome = code;
    return r;
}

BankReply SystemDesk::clientBasicInfo(const BankCall& call)
{
    // Values travel unescaped: the raw body is taken apart, not the form.
    QString device;
    switch (CollectStore(m_ctx.db).storeBasicInfo(call.rawBody, m_ctx.clock.nowMs(), &device)) {
    case CollectStore::Result::Malformed:
        return collectAnswer(kBadRequest);
    case CollectStore::Result::StorageFailure:
        return collectAnswer(kSystemBusy);
    case CollectStore::Result::Stored:
        break;
    }
    BankReply r = collectAnswer(kOk);
    // These requests carry no login here, so the device reported by storeBasicInfo fills the
    // customer field.
    r.customer = device;
    return r;
}

BankReply SystemDesk::clientActionInfo(const BankCall& call)
{
    // The XML follows "body=" as it is, not percent-encoded.
    const QByteArray body = call.rawBody;
    if (!body.startsWith("body="))
        return collectAnswer(kBadRequest);
    int records = 0;
    // A batch that does not parse is not accepted, so the client keeps it.
    switch (CollectStore(m_ctx.db).storeActions(body.mid(5), m_ctx.clock.nowMs(), &records)) {
    // Malformed input and a storage failure get different codes; only Stored goes on to the answer
    // that reports success.
    case CollectStore::Result::Malformed:
        return collectAnswer(kBadRequest);
    case CollectStore::Result::StorageFailure:
        return collectAnswer(kSystemBusy);
    case CollectStore::Result::Stored:
        break;
    }
    BankReply r = collectAnswer(kOk);
    r.outcome += QStringLiteral(" records=%1").arg(records);
    return r;
}

// Storing is best effort: the client gets the same ok whether or not the row was written.
BankReply SystemDesk::analytics(const BankCall& call, const QString& path)
{
    auto c = m_ctx.db.acquire();
    if (c) {
        SqlTransaction tx(m_ctx.db, *c);
        SqlStatement ins = c->prepare("INSERT INTO analytics(received_at, path, body) VALUES(?1, ?2, ?3)");
        // Only the first 65536 bytes are kept; a cut inside a multi-byte character leaves a
        // replacement character at the end.
        ins.bind(1, m_ctx.clock.nowMs()).bind(2, path).bind(3, QString::fromUtf8(call.rawBody.left(65536)));
        if (tx.begun() && ins.exec())
            tx.commit();
    }
    BankReply r;
    r.body = QByteArrayLiteral("{\"status\":\"ok\"}");
    r.contentType = QByteArrayLiteral("application/json");
    // The count is taken from the whole body, not the stored part. A body that is not JSON, or has
    // no events array, passes through these calls as empty values and counts as 0.
    const QJsonArray events = QJsonDocument::fromJson(call.rawBody).object().value(QStringLiteral("events")).toArray();
    r.outcome = QStringLiteral("stored events=%1").arg(events.size());
    return r;
}

BankReply SystemDesk::qrCode(const BankCall&)
{
    // A stand-in picture for the share page, derived from the download
    // address so that it stays the same between starts.
    const QByteArray seed = QCryptographicHash::hash(m_ctx.baseUrl.toUtf8(), QCryptographicHash::Sha256);
    constexpr int kCells = 21;
    constexpr int kCell = 8;
    // 21 cells of 8 pixels plus a white margin of 16 on each side make a square of 200 pixels.
    QImage img(kCells * kCell + 32, kCells * kCell + 32, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const int bit = y * kCells + x;
            // Three 7 by 7 squares, at the top left, top right and bottom left, get a fixed
            // pattern in place of hash bits.
            const bool corner = (x < 7 && y < 7) || (x >= kCells - 7 && y < 7) || (x < 7 && y >= kCells - 7);
            // The 441 cells need more than the 256 bits of the hash, so the bits repeat: cell x=5,
            // y=12 is bit 257, which wraps to byte 0, bit 1.
            bool on = (seed.at((bit / 8) % seed.size()) >> (bit % 8)) & 1;
            if (corner) {
                // Brings the right and lower squares to coordinates 0 to 6, so that column 14
                // becomes 0 and one rule draws all three.
                const int cx = x >= kCells - 7 ? x - (kCells - 7) : x;
                const int cy = y >= kCells - 7 ? y - (kCells - 7) : y;
                // Dark on the outer ring and the 3 by 3 centre, which leaves a light ring between
                // them.
                on = cx == 0 || cy == 0 || cx == 6 || cy == 6 || (cx >= 2 && cx <= 4 && cy >= 2 && cy <= 4);
            }
            if (on)
                for (int py = 0; py < kCell; ++py)
                    for (int px = 0; px < kCell; ++px)
                        img.setPixel(16 + x * kCell + px, 16 + y * kCell + py, qRgb(0, 0, 0));
        }
    BankReply r;
    // The buffer writes straight into r.body, so the encoded picture needs no further copy.
    QBuffer buf(&r.body);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    r.contentType = QByteArrayLiteral("image/png");
    r.outcome = QStringLiteral("picture");
    return r;
}

BankReply SystemDesk::page(const BankCall&, const QString& title)
{
    BankReply r;
    // One arg call fills both places of %1; the title is escaped so that markup characters in it
    // show as text.
    r.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                            "<body><h1>%1</h1><p>这是沙箱银行的演示页面。</p></body></html>")
                 .arg(title.toHtmlEscaped())
                 .toUtf8();
    r.contentType = QByteArrayLiteral("text/html; charset=UTF-8");
    r.outcome = QStringLiteral("page");
    return r;
}
