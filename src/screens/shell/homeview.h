#pragma once

#include <QPointer>
#include <QWidget>

class HomeViewController;
class UIButton;

// The home screen's controls: background, banner, the three main buttons,
// separators, logo and the navigation items (settings and logout) drawn in
// the view itself. Taps go to the home screen, which it does not own.
class HomeView : public QWidget
{
    Q_OBJECT
public:
    // Lays out the controls for frame (points, in the parent's coordinates).
    explicit HomeView(const QRect& frame, QWidget* parent = nullptr);

    HomeViewController* delegate() const { return m_pHomeViewController; }
    void setDelegate(HomeViewController* delegate) { m_pHomeViewController = delegate; }

    void showLogoutButton(bool show);

    UIButton* payButton() const { return m_pPayButton; }
    UIButton* receiptButton() const { return m_pReceiptButton; }
    UIButton* recordButton() const { return m_pRecordButton; }
    UIButton* settingButton() const { return m_pSettingButton; }
    UIButton* logoutButton() const { return m_pLogoutButton; }

    // Used when the banner picture is missing, so that the buttons still sit
    // where the separators expect them.
    static constexpr int kBannerHeight = 295;
    static constexpr int kMainButtonHeight = 90;
    // The logo's band ends here; the view is never shorter.
    static constexpr int kLogoBandTop = 392;
    static constexpr int kLogoBandHeight = 68;
    static constexpr int kContentBottom = kLogoBandTop + kLogoBandHeight;

private:
    UIButton* makeMainButton(const QString& name, const QString& title, const QString& image, const QRect& frame);
    void addLine(const QString& name, const QRect& frame, const QColor& color);

    QPointer<HomeViewController> m_pHomeViewController;
    UIButton* m_pPayButton = nullptr;
    UIButton* m_pReceiptButton = nullptr;
    UIButton* m_pRecordButton = nullptr;
    UIButton* m_pSettingButton = nullptr;
    UIButton* m_pLogoutButton = nullptr;
};
