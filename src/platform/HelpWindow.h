// The help window: our own HTML help pages shown in a browser pane. A topic number opens its page
// ("topic-<n>.html"); 0 or a number without a page opens the contents.
#pragma once

#include <QDialog>

class QTextBrowser;

class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString &helpDir, QWidget *parent = nullptr);

    void showTopic(int topic);
    QString currentPage() const;
    static QString pageFor(const QString &helpDir, int topic);

private:
    QString m_dir;
    QTextBrowser *m_browser;
};
