#include "platform/ui/phonewindow.h"

#include "platform/ui/modalpresenter.h"
#include "platform/ui/phonescreen.h"
#include "platform/ui/phonestatusbar.h"
#include "platform/ui/uiviewcontroller.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
QPointer<PhoneWindow>& keyWindowSlot()
{
    static QPointer<PhoneWindow> window;
    return window;
}
} // namespace

PhoneWindow::PhoneWindow(QWidget* parent)
    : QWidget(parent), m_screen(new QWidget(this)), m_statusBar(new PhoneStatusBar(m_screen)),
      m_rootHost(new QWidget(m_screen)), m_modalLayer(new QWidget(m_screen)), m_panel(new QWidget(this)),
      m_panelLayout(new QVBoxLayout(m_panel)),
      m_presenter(new ModalPresenter(m_modalLayer, m_rootHost, this))
{
    if (!keyWindowSlot())
        keyWindowSlot() = this;
    setObjectName(u"phoneWindow"_s);
    setWindowTitle(u"tumopay"_s);

    m_screen->setObjectName(u"phoneScreen"_s);
    m_screen->setFixedSize(PhoneScreen::bounds().size());
    m_screen->setAutoFillBackground(true);
    QPalette pal = m_screen->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_screen->setPalette(pal);

    m_statusBar->setGeometry(0, 0, PhoneScreen::kWidth, PhoneScreen::kStatusBarHeight);
    m_rootHost->setObjectName(u"applicationFrame"_s);
    m_rootHost->setGeometry(PhoneScreen::applicationFrame());
    m_modalLayer->setObjectName(u"modalLayer"_s);
    m_modalLayer->setGeometry(PhoneScreen::applicationFrame());
    m_modalLayer->hide();

    m_panel->setObjectName(u"simulatorPanel"_s);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setAlignment(Qt::AlignTop);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The offscreen platform takes no size hints and warns about each one.
    layout->setSizeConstraint(QGuiApplication::platformName() == u"offscreen" ? QLayout::SetNoConstraint
                                                                               : QLayout::SetFixedSize);
    layout->addWidget(m_screen, 0, Qt::AlignTop);
    layout->addWidget(m_panel, 0, Qt::AlignTop);
}

PhoneWindow::~PhoneWindow()
{
    // Screens go before the widgets that hold their views: a screen's
    // destructor may still touch its controls.
    if (m_root) {
        m_root->setParent(nullptr);
        std::unique_ptr<UIViewController> root(m_root.data());
    }
}

PhoneWindow* PhoneWindow::keyWindow() { return keyWindowSlot(); }

UIViewController* PhoneWindow::rootViewController() const { return m_root; }

void PhoneWindow::setRootViewController(UIViewController* root)
{
    if (root == m_root)
        return;
    if (UIViewController* old = m_root) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->hide();
        old->endAppearanceTransition();
        old->deleteLater();
    }
    m_root = root;
    m_presenter->setRootViewController(root);
    if (!root)
        return;
    root->setParent(this);
    QWidget* v = root->view();
    v->setParent(m_rootHost);
    v->setGeometry(m_rootHost->rect());
    v->show();
    // Loading the view may already have presented screens over it (the
    // terms at a first launch): then it appears when they go.
    if (!m_presenter->presentedControllers().isEmpty())
        return;
    m_rootHost->show();
    root->beginAppearanceTransition(true, false);
    root->endAppearanceTransition();
}

void PhoneWindow::dismissAllModals(bool animated) { m_presenter->dismissAll(animated); }

QWidget* PhoneWindow::desktopWindow() { return window(); }

void PhoneWindow::addSimulatorWidget(QWidget* widget)
{
    if (m_panelLayout->count() == 0) {
        m_panelLayout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
        // As tall as the phone, never taller: the window keeps the size its
        // zoom was chosen for, and the panel's contents fill it.
        m_panel->setFixedHeight(PhoneScreen::height());
        m_panelLayout->setAlignment(Qt::Alignment());
    }
    m_panelLayout->addWidget(widget);
}

QMenuBar* PhoneWindow::menuBar()
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setObjectName(u"phoneMenuBar"_s);
        // A native (global) menu bar would take no room; this one does, known in advance.
        m_menuBar->setNativeMenuBar(false);
        m_menuBar->setFixedHeight(kMenuBarHeight);
        layout()->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

void PhoneWindow::placeInColumn(int column, int columns)
{
    QWidget* desktop = desktopWindow();
    QScreen* screen = desktop->screen();
    if (!screen || columns < 1 || column < 0 || column >= columns)
        return;
    const QRect free = screen->availableGeometry();
    const int width = free.width() / columns;
    const int frame = desktop->frameGeometry().width();
    desktop->move(free.x() + column * width + std::max(0, (width - frame) / 2), free.y());
}
