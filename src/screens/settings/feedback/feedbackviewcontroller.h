#pragma once

#include "core/net/connection_parser_delegate.h"
#include "platform/ui/uiviewcontroller.h"
#include "screens/settings/feedback/feedbackviewdelegate.h"

class FeedbackView;

// The feedback screen, presented from the settings menu: posts the checked
// form to "contactUs" (no login, no signature) and reports whether the
// bank's answer says it arrived.
class FeedbackViewController : public UIViewController, public FeedbackViewDelegate, public Connection_Parser_Delegate
{
    Q_OBJECT
public:
    static constexpr int kContactConnection = 2;

    explicit FeedbackViewController(QObject* parent = nullptr);

    FeedbackView* feedbackView() const { return m_pFeedbackView; }

    void sendToServer(const QString& body) override;
    void feedbackViewChooseCity(FeedbackView* view) override;
    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    // Whether an answer text reports a stored submission.
    static bool isSuccessAnswer(const QString& text);

protected:
    void viewDidLoad() override;

private:
    FeedbackView* m_pFeedbackView = nullptr;
};
