/*
 * Routes both the return key and the toolbar's cancel to the subclass's hideKeyboard.
 */
#include "screens/receive/receiveformview.h"

ReceiveFormView::ReceiveFormView(QWidget* parent) : QWidget(parent) {}

bool ReceiveFormView::textFieldShouldReturn(UITextField*)
{
    hideKeyboard();
    return true;
}

void ReceiveFormView::ZQToolbarCancel(ZQToolbar*)
{
    hideKeyboard();
}
