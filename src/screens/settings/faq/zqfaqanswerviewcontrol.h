#pragma once

#include "platform/ui/uiviewcontroller.h"

#include <memory>

class ZQFAQAnswerView;
class ZQFAQModel;

// The answer of one question, pushed from the FAQ list; back pops it.
class ZQFAQAnswerViewControl : public UIViewController
{
    Q_OBJECT
public:
    ZQFAQAnswerViewControl(std::shared_ptr<const ZQFAQModel> model, int currindex, QObject* parent = nullptr);
    ~ZQFAQAnswerViewControl() override;

    // The answer screen whose view loaded last, until it goes away.
    static ZQFAQAnswerViewControl* share();

    int currindex() const { return m_nCurrIndex; }
    ZQFAQAnswerView* answerView() const { return m_pAnswerView; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<const ZQFAQModel> m_model;
    int m_nCurrIndex;
    ZQFAQAnswerView* m_pAnswerView = nullptr;
};
