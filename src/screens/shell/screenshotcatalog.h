#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class AppDelegate;

// The screens that the screenshot run renders, each brought up from the
// home screen by its own set-up. The home screen and the open drawer are
// always there; features add theirs (from a source file of the program,
// with a static ScreenshotRegistration).
class ScreenshotCatalog final
{
public:
    struct Entry
    {
        QString name;                                 // file name without ".png"
        std::function<void(AppDelegate& app)> show;   // from the home screen
        std::function<bool(AppDelegate& app)> ready;  // optional: polled before the shot
    };

    // Beyond the phone screen: the whole desktop window, and what to undo
    // after the shot (a simulated network, say).
    struct Options
    {
        bool wholeWindow = false;
        std::function<void(AppDelegate& app)> done;
    };

    static void add(Entry entry);
    static void add(Entry entry, Options options);
    static const std::vector<Entry>& entries();

    // Renders every entry (or those named in only) to OUTDIR/<name>.png
    // from a launched application, returning home between entries.
    // Returns the failures, one line each; empty when all were written.
    static QStringList renderAll(AppDelegate& app, const QString& outDir, const QStringList& only = {});

    // Back to the home screen: no drawer, no modal screen, only home on the
    // stack; nothing animated.
    static void returnHome(AppDelegate& app);

    // How long a set-up may take to become ready, and how long the screen
    // is left to settle (animations) before the shot, in milliseconds.
    static constexpr int kReadyTimeoutMs = 10000;
    static constexpr int kSettleMs = 700;
};

struct ScreenshotRegistration
{
    explicit ScreenshotRegistration(ScreenshotCatalog::Entry entry) { ScreenshotCatalog::add(std::move(entry)); }
    ScreenshotRegistration(ScreenshotCatalog::Entry entry, ScreenshotCatalog::Options options)
    {
        ScreenshotCatalog::add(std::move(entry), std::move(options));
    }
};
