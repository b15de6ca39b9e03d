#include "screens/shell/placeholderviewcontroller.h"

#include "platform/ui/phonescreen.h"
#include "platform/ui/uibutton.h"
#include "platform/ui/uifont.h"
#include "platform/ui/uinavigationcontroller.h"
#include "screens/common/screencommon.h"
#include "widgets/controlfactory.h"

#include <QLabel>

using namespace Qt::StringLiterals;

PlaceholderViewController::PlaceholderViewController(const QString& title, const QString& message, QObject* parent)
    : UIViewController(parent), m_title(title), m_message(message)
{
}

void PlaceholderViewController::viewDidLoad()
{
    setTitle(m_title);
    ScreenCommon::addBackground(view());
    UIButton* back = ScreenCommon::newBackButton(this, [this] {
        // Looked up at the tap, not when the button is made; without a navigation controller the
        // tap does nothing.
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
    });
    setLeftBarButtonItem(back);
    // Starting at x = 20 and 40 narrower than the screen, the label keeps equal margins of 20.
    QLabel* label = newLabelWithText(m_message, QRect(20, 60, PhoneScreen::kWidth - 40, 60),
                                     UIFont::systemFontOfSize(16), ScreenCommon::darkGrey(), view());
    label->setObjectName(u"placeholderMessage"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
}
