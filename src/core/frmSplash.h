// The splash window over the start-up: version, company, platform and the connection progress line. The user
// cannot close it; the link closes it when start-up is complete.
#pragma once

#include <QWidget>

class QLabel;

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *owner = nullptr);

    // The connection progress line (lblConnect).
    void setConnectText(const QString &text);
    QString connectText() const;
    static QString versionText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_connect;
    bool m_allowClose = false;

    friend class frmMorvane;
    void unload();
};
