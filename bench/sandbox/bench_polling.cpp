// Requests per second and latency percentiles of the payee's polling
// interface (qryReceiveStateResult, signed) and of the payer's status poll
// (qryReceiveConfrimResult, by session) against a sandbox bank on 127.0.0.1,
// with 1 to 32 concurrent keep-alive connections (the pool has 48 threads).

#include "core/security/signencrypt.h"
#include "sandbox/lib/receivedesk.h"
#include "sandbox/lib/sandboxbank.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Requests for each connection, not in total: 32 clients send 96000.
constexpr int kRequestsPerClient = 3000;

struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<SandboxBank> bank;
    std::string payeeBody;
    std::string payerCookie;
    std::string payerBody;
};

// Builds the bank, the payee's signed body and the payer's session on the first call, and returns
// the same object ever after. The setup is thus shared by the benchmarks, and each calls this
// before its timed loop.
Bench& bench()
{
    static Bench* b = [] {
        auto* x = new Bench;
        SandboxSettings s;
        s.stateDir = x->dir.path();
        // Port 0 lets the system pick a free one, so the address is known only after start and is
        // taken from baseUrl.
        s.listenPort = 0;
        s.logRequests = false;
        s.passwordHashIterations = 1000;
        s.threads = 48;
        x->bank = std::make_unique<SandboxBank>(s);
        QString error;
        if (!x->bank->start(&error))
            qFatal("%s", qPrintable(error));
        const QByteArray key = x->bank->signKey().toLatin1();
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"));
        // The signed text is the channel type, a # and the day, encrypted with the bank's own key.
        // It repeats the channelType and timeStamp sent in the clear, so these values have to be
        // changed together.
        const QString sign = SignEncrypt::stringBy3DesEncoding(QStringLiteral("8#") + stamp, key);
        x->payeeBody = QStringLiteral("&channelType=8&timeStamp=%1&signData=%2&deviceID=%3")
                           .arg(stamp, sign, QStringLiteral("iphoneidf864597498743dfabaab4fa93336d6495cd186c1"))
                           .toStdString();

        // A payer with a waiting order, so both polls answer real data.
        httplib::Client c(x->bank->baseUrl().toStdString());
        // Takes the session from the Set-Cookie header up to the first semicolon: "TPSESSION=abc;
        // Path=/" gives "abc". A header without it gives an empty string.
        auto cookieOf = [](const httplib::Result& r) {
            static const QRegularExpression re(QStringLiteral("TPSESSION=([^;]*)"));
            return re.match(QString::fromStdString(r->get_header_value("Set-Cookie"))).captured(1).toStdString();
        };
        const std::string payer = "iphoneid8fa658da558550adf9da63ea910167e829d07506";
        auto v = c.Get("/bank/getVcode");
        std::string cookie = "TPSESSION=" + cookieOf(v);
        // "TPSESSION=" is ten characters long, so substr(10) leaves the bare session id.
        auto code = c.Get(("/sandbox/vcode?session=" + cookie.substr(10)).c_str());
        // Cuts out characters 10 to 13 of the answer, so it depends on the exact layout of that
        // reply.
        const QString vcode = QString::fromStdString(code->body).mid(10, 4);
        const QString pin = SignEncrypt::stringByRsaEncodingWith(QStringLiteral("abc12345"), x->bank->context().pin.modulusHex());
        auto login = c.Post("/bank/newLogin2", {{"Cookie", cookie}},
                            "channelType=8&userId=zhangsan&rsaPin=" + pin.toStdString() + "&vCode=" + vcode.toStdString()
                                + "&version=1.23&deviceID=" + payer,
                            "application/x-www-form-urlencoded");
        // The session returned by the login replaces the one the code was fetched with; the
        // requests below and the payer's polls use it.
        cookie = "TPSESSION=" + cookieOf(login);
        const auto account = x->bank->context().receive.activeFor(QStringLiteral("iphoneidf864597498743dfabaab4fa93336d6495cd186c1"));
        // The payee has to announce itself before the payer searches, since the search result
        // supplies the reqSeqID for the order. Both send the same coordinates, so they are at zero
        // distance.
        c.Post("/bank/sendReceiveRequest", x->payeeBody + "&accountSeqID=" + account->seqId.toStdString()
                                               + "&longitude=114.050000&latitude=22.540000",
               "application/x-www-form-urlencoded");
        auto found = c.Post("/bank/qryRcvAccountListForPayment", {{"Cookie", cookie}},
                            "channelType=8&deviceID=" + payer + "&longitude=114.050000&latitude=22.540000&tranAmt=1.00",
                            "application/x-www-form-urlencoded");
        static const QRegularExpression seq(QStringLiteral("<reqSeqID>([^<]*)</reqSeqID>"));
        const std::string req = seq.match(QString::fromStdString(found->body)).captured(1).toStdString();
        // Places the order that both polls then find, so it must come before any measurement.
        c.Post("/bank/allBankTransfer", {{"Cookie", cookie}},
               "channelType=8&deviceID=" + payer + "&reqSeqID=" + req
                   + "&duplicateOrderConfirm=false&fromAccountNumber=6222020000000001&tranAmt=1.00&accountName="
                   + std::string("刘洋") + "&accountNo=6217001234567890",
               "application/x-www-form-urlencoded");
        x->payerCookie = cookie;
        x->payerBody = "channelType=8&deviceID=" + payer;
        return x;
    }();
    return *b;
}

// Payee picks the interface and body at compile time. Each client is a thread with its own
// connection, sending its next request only when the last is answered, so at most as many requests
// are open as there are clients.
template <bool Payee>
void BM_Polling(benchmark::State& state)
{
    Bench& b = bench();
    const int clients = int(state.range(0));
    for (auto _ : state) {
        // Sized before the threads start, and each thread writes only to its own lat[i], so the
        // latencies need no lock. The failure count is shared and therefore atomic.
        std::vector<std::vector<double>> lat(clients);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // Taken before the threads are created, so the throughput includes their start and the
        // opening of connections.
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < clients; ++i) {
            // i is captured by value because the loop goes on changing it. The rest is held by
            // reference, which is sound as the threads are joined before those variables go away.
            threads.emplace_back([&, i] {
                httplib::Client c(b.bank->baseUrl().toStdString());
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);   // the client side of the same delayed-acknowledgement trap
                httplib::Headers h;
                if (!Payee)
                    h.emplace("Cookie", b.payerCookie);
                // Reserved ahead, so that storing a latency does not reallocate between requests.
                lat[i].reserve(kRequestsPerClient);
                for (int r = 0; r < kRequestsPerClient; ++r) {
                    const auto s = std::chrono::steady_clock::now();
                    auto res = Payee ? c.Post("/bank/qryReceiveStateResult", h, b.payeeBody, "application/x-www-form-urlencoded")
                                     : c.Post("/bank/qryReceiveConfrimResult", h, b.payerBody, "application/x-www-form-urlencoded");
                    lat[i].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - s).count());
                    // A missing response is tested first, before its status and body are read. A
                    // failed request is counted once, and its latency still enters the
                    // percentiles.
                    if (!res || res->status != 200 || res->body.find("<errCode>000</errCode>") == std::string::npos)
                        ++failures;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::vector<double> all;
        for (auto& v : lat)
            all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        state.SetIterationTime(seconds);
        // Eight clients send 24000 requests; done in 2 s, that is 12000 a second.
        state.counters["rps"] = double(all.size()) / seconds;
        // Percentiles are read by position in the sorted list: one client gives 3000 values, so
        // p50 is at index 1500 and p99 at 2970.
        state.counters["p50_us"] = all[all.size() / 2];
        state.counters["p99_us"] = all[all.size() * 99 / 100];
        state.counters["failures"] = failures.load();
    }
}

// The payee's poll without HTTP: signature, orders, answer.
void BM_PayeeHandler(benchmark::State& state)
{
    Bench& b = bench();
    ReceiveDesk desk(b.bank->context());
    BankCall call;
    call.interface = QStringLiteral("qryReceiveStateResult");
    call.rawBody = QByteArray::fromStdString(b.payeeBody);
    for (auto _ : state) {
        // Parsed inside the loop, so the cost of reading the form counts as part of the handler.
        call.form = FormBody::parse(call.rawBody);
        benchmark::DoNotOptimize(desk.qryReceiveStateResult(call));
    }
}

void BM_SignatureCheck(benchmark::State& state)
{
    Bench& b = bench();
    // Parsed once outside the loop, so that only the check itself is timed.
    const FormBody form = FormBody::parse(QByteArray::fromStdString(b.payeeBody));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.bank->context().signature->check(form));
}

} // namespace

BENCHMARK(BM_SignatureCheck)->Name("poll/signature-check");
BENCHMARK(BM_PayeeHandler)->Name("poll/payee-handler");
// One iteration is a whole run of all clients. Manual time makes the library use the seconds
// handed to SetIterationTime, as its own thread only waits for the others.
BENCHMARK(BM_Polling<true>)->Name("poll/payee")->Arg(1)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Polling<false>)->Name("poll/payer")->Arg(1)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, since the first call of bench starts the bank.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
