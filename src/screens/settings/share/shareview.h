#pragma once

#include "core/tree/node.h"

#include <QString>
#include <QWidget>

class UIButton;
class UIImageView;

// The share page: how to get the application (its QR picture, loaded by
// address), and a button that copies the download address.
class ShareView : public QWidget
{
    Q_OBJECT
public:
    // configDic is the launch configuration (None when there is none).
    ShareView(const QRect& frame, const Node& configDic, QWidget* parent = nullptr);

    Node configDic() const { return m_configDic; }
    QString downloadUrl() const { return m_downloadUrl; }
    QString qrCodeImageUrl() const;
    UIImageView* qrCodeImageView() const { return m_pQRCodeImageView; }
    UIButton* copyButton() const { return m_pCopyButton; }

    // Puts the download address on the pasteboard and says so.
    void copyButtonEvents(UIButton* sender);

private:
    Node m_configDic;
    QString m_downloadUrl;
    UIImageView* m_pQRCodeImageView;
    UIButton* m_pCopyButton;
};
