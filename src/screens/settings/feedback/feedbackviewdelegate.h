#pragma once

#include <QString>

class FeedbackView;

// What the feedback form asks of its screen; all optional.
class FeedbackViewDelegate
{
public:
    virtual ~FeedbackViewDelegate() = default;
    // The checked form's body, to be sent.
    virtual void sendToServer(const QString& body) {}
    // The city row: open the province list with view as the receiver.
    virtual void feedbackViewChooseCity(FeedbackView* view) {}
};
