#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// How large the phone window draws: its zoom is the number of device pixels
// per point, in percent. Text is drawn at that size and stays sharp; the
// pictures are made at 2x and are scaled to it. "Fit" picks the largest step
// at which two windows stand side by side on the screen.
class PhoneZoom final
{
public:
    static constexpr int kFit = 0;
    // Largest first.
    static QList<int> steps() { return {200, 150, 100, 75}; }

    // "100", "150", "200", "75" (a "%" may follow) or "fit" (kFit); none
    // for anything else.
    static std::optional<int> parse(const QString& text);
    static QString name(int zoom);   // "150%", "适合屏幕"

    // Room a desktop adds around a window (frame and title bar), in pixels.
    static QSize decoration() { return {16, 48}; }
    // The largest step at which `windows` windows of windowPoints (in
    // points), each with its decoration, fit side by side into available
    // (device pixels); the smallest step when none does.
    static int fit(const QSize& available, const QSize& windowPoints, int windows = 2);

    // The zoom the process started with, in percent (100 until set).
    static int current();
    static void setCurrent(int percent);
    // What the process was asked for: a step, or kFit.
    static int requested();
    static void setRequested(int zoom);
};
