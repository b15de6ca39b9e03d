/*
 * Shows the shared inbox as a list with a refresh button and a status line. The list is rebuilt
 * whenever the inbox reports a change, whether from this button, from polling or from an
 * automation command.
 */
#include "platform/simulator/smsinboxcontrol.h"

#include "platform/automation/automationwidgets.h"
#include "platform/simulator/sandboxtools.h"
#include "platform/simulator/smsinbox.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SmsInboxControl::SmsInboxControl(QWidget* parent)
    : SimulatorControl(u"smsInboxControl"_s, u"短信收件箱"_s, u"smsInboxGroup"_s, parent)
{
    QGroupBox* box = group();
    auto* layout = new QVBoxLayout(box);

    m_pList = new QListWidget(box);
    m_pList->setObjectName(u"smsList"_s);
    m_pList->setWordWrap(true);
    m_pList->setMinimumHeight(90);
    m_pList->setMaximumHeight(140);
    // Marks the widget for the screenshot code; without it the passwords in the list would lose
    // that protection.
    m_pList->setProperty(AutomationWidgets::kSecretProperty, true);
    layout->addWidget(m_pList);

    auto* refresh = new QPushButton(u"刷新"_s, box);
    refresh->setObjectName(u"smsRefreshButton"_s);
    layout->addWidget(refresh);

    m_pStatus = new QLabel(box);
    m_pStatus->setObjectName(u"smsStatus"_s);
    m_pStatus->setWordWrap(true);
    layout->addWidget(m_pStatus);

    SmsInbox& inbox = SmsInbox::shared();
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_pStatus->setText(u"正在读取…"_s);
        SmsInbox::shared().refresh([this](const QString& error) {
            // Also clears the reading notice after a success, even when no new message came and
            // messagesChanged was not emitted.
            m_pStatus->setText(error.isEmpty() ? QString() : error);
            showMessages();
        });
    });
    connect(&inbox, &SmsInbox::messagesChanged, this, &SmsInboxControl::showMessages);
    // Outside sandbox mode the button is disabled and the status says why.
    if (!SandboxTools::isSandboxMode()) {
        m_pStatus->setText(u"只有连接沙箱银行时才有短信"_s);
        refresh->setEnabled(false);
    }
    // The inbox may already hold messages from before this control was made, and no signal will
    // come for those.
    showMessages();
}

void SmsInboxControl::showMessages()
{
    m_pList->clear();
    const QList<SmsInbox::Message> messages = SmsInbox::shared().messages();
    // The inbox appends new arrivals at the end, so walking backwards puts the latest on top.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const QString when = QDateTime::fromMSecsSinceEpoch(it->sentAt).toString(u"HH:mm:ss"_s);
        // A single arg() call fills all three places in one pass. With chained calls, a %3 inside
        // a message text or number could be taken for a placeholder.
        m_pList->addItem(u"%1  %2\n%3"_s.arg(when, it->mobile, it->text));
    }
}
