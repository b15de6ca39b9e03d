// The reference the phone's launch and memory are measured against: a
// minimal Qt Widgets window of the phone's size with one line of Chinese in
// the phone's CJK font. It takes the same platform plugin and scale factor
// as the phone when started with the same arguments and environment, prints
// when it first painted (as tumopay --quit-after-first-paint does), and
// exits then unless --stay is given.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
double sinceLaunchMs()
{
    bool ok = false;
    const qlonglong t0 = qEnvironmentVariable("TUMOPAY_LAUNCH_T0_NS").toLongLong(&ok);
    if (!ok)
        return -1;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double(ts.tv_sec) * 1e9 + double(ts.tv_nsec) - double(t0)) / 1e6;
}

class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(bool stay) : m_stay(stay) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("reference: first paint after %.1f ms\n", sinceLaunchMs());
                    std::fflush(stdout);
                    if (!m_stay)
                        QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_stay;
    bool m_seen = false;
};
} // namespace

int main(int argc, char** argv)
{
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: bench_launch_reference [--stay] [Qt options such as -platform offscreen]\n"
                        "A minimal phone-sized window with a line of Chinese; prints its first paint and exits\n"
                        "(with --stay: keeps running). Give it QT_SCALE_FACTOR as the phone has it.\n");
            return 0;
        }
        stay = stay || std::strcmp(argv[i], "--stay") == 0;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("reference"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("摇一摇，向身边的人付款"), &window);
    // As the phone's own font: its first family carries the Chinese glyphs.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans"),
                      QStringLiteral("sans-serif")});
    font.setPixelSize(14);
    label->setFont(font);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label, 0, Qt::AlignCenter);
    window.resize(320, 568);
    FirstPaint probe(stay);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
