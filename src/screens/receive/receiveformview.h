#pragma once

#include "platform/ui/uitableview.h"
#include "widgets/uitextfielddelegate.h"
#include "widgets/zqtoolbardelegate.h"

#include <QWidget>

// An account form of the receiving screens: a grouped table whose rows hold
// the fields; return and the toolbar's cancel put the keyboard away.
class ReceiveFormView : public QWidget,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public UITextFieldDelegate,
                        public ZQToolbarDelegate
{
    Q_OBJECT
public:
    explicit ReceiveFormView(QWidget* parent = nullptr);

    virtual void hideKeyboard() = 0;

    int heightForHeaderInSection(UITableView*, int) override { return 10; }
    bool textFieldShouldReturn(UITextField*) override;
    void ZQToolbarCancel(ZQToolbar*) override;
};
