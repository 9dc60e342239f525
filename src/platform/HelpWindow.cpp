#include "platform/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString &helpDir, QWidget *parent)
    : QDialog(parent), m_dir(helpDir), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Morvane Help"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setAccessibleName(QStringLiteral("Help Page"));
    m_browser->setSearchPaths({helpDir});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
}

QString HelpWindow::pageFor(const QString &helpDir, int topic)
{
    const QDir dir(helpDir);
    if (topic > 0) {
        const QString page = dir.filePath(QStringLiteral("topic-%1.html").arg(topic));
        if (QFileInfo::exists(page))
            return page;
    }
    return dir.filePath(QStringLiteral("index.html"));
}

void HelpWindow::showTopic(int topic)
{
    m_browser->setSource(QUrl::fromLocalFile(pageFor(m_dir, topic)));
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentPage() const { return m_browser->source().toLocalFile(); }
