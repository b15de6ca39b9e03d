#pragma once

#include "core/net/connection_parser_delegate.h"
#include "platform/ui/uiviewcontroller.h"

#include <memory>

class ZQFAQModel;
class ZQFAQView;

// The FAQ list, presented from the settings menu: fetches the document
// "TumoFaq" at every opening and shows its questions when it arrives; a
// failed fetch leaves the background alone.
class ZQFAQViewControl : public UIViewController, public Connection_Parser_Delegate
{
    Q_OBJECT
public:
    static constexpr int kFaqConnection = 1;

    explicit ZQFAQViewControl(QObject* parent = nullptr);
    ~ZQFAQViewControl() override;

    // The list screen whose view loaded last, while it lives.
    static ZQFAQViewControl* share();

    void sendToServer();
    // Pushes the answer screen for the row tapped last.
    void showFAQAnswer();
    void callBackWithConnectID(int connectID, const Node& data, int netState) override;

    std::shared_ptr<const ZQFAQModel> model() const { return m_model; }
    ZQFAQView* faqView() const { return m_pFAQView; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ZQFAQModel> m_model;
    ZQFAQView* m_pFAQView = nullptr;
};
