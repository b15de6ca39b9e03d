#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The phone's notification banner over the top of the screen, the way the
// phone's system shows an arriving text message or an opened address: a
// title and up to three lines of text, gone after a few seconds or at a
// tap. One banner of a name at a time; a new one replaces it.
class PhoneBanner final : public QWidget
{
    Q_OBJECT
public:
    enum class Secrecy { Plain, Secret };

    static constexpr int kShowMs = 8000;
    static constexpr int kMargin = 6;
    static constexpr int kHeight = 78;

    // Shows a banner on the key window's phone screen (owned by it); null
    // when there is no phone screen. A secret banner's text stays out of
    // the automation tree and of screenshots.
    static PhoneBanner* showBanner(const QString& name, const QString& title, const QString& text,
                                   Secrecy secrecy = Secrecy::Plain);
    // The banner of that name on the screen now, or null.
    static PhoneBanner* current(const QString& name);

    QString title() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PhoneBanner(const QString& name, QWidget* screen);
    void dismiss();

    QLabel* m_pTitleLabel;
    QLabel* m_pTextLabel;
    QTimer m_timer;
};
