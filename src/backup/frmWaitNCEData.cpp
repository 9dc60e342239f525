#include "backup/frmWaitNCEData.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include <memory>

namespace {

constexpr int kTwips = 15;
const char *const kName = "frmWaitNCEData";

QRect twips(int x, int y, int w, int h)
{
    return {x / kTwips, y / kTwips, w / kTwips, h / kTwips};
}

// The program tells by this flag that a transfer shows its wait window over the main window.
void markOpen(QWidget &owner, bool open)
{
    if (auto *main = qobject_cast<frmMorvane *>(&owner))
        main->state().bWaitNCEDataOpen = open;
}

} // namespace

frmWaitNCEData::frmWaitNCEData(QWidget &owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QLatin1String(kName));
    setModal(false);
    setCursor(Qt::WaitCursor);
    auto *wait = new QLabel(QStringLiteral("Please wait for data transfer to complete  . . . . "), this);
    wait->setGeometry(twips(240, 120, 3375, 255));
    auto *noCabs = new QLabel(QStringLiteral("Do not operate NCE Handheld Cabs at this time"), this);
    noCabs->setGeometry(twips(240, 390, 3375, 255));
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(twips(240, 750, 3375, 270));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_autoSysLoad = new QLabel(QStringLiteral("Auto Restore - Combined  System Data"), this);
    m_autoSysLoad->setGeometry(twips(240, 1200, 3375, 240));
    m_autoSysLoad->setAlignment(Qt::AlignCenter);
    m_autoSysLoad->setAutoFillBackground(true);
    QPalette pal = m_autoSysLoad->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    m_autoSysLoad->setPalette(pal);
    QFont bold = m_autoSysLoad->font();
    bold.setBold(true);
    m_autoSysLoad->setFont(bold);
}

void frmWaitNCEData::design(bool autoRestore)
{
    setWindowTitle(QStringLiteral("NCE Data Transfer"));
    m_progress->setValue(0);
    m_autoSysLoad->setVisible(autoRestore);
    setFixedSize(3855 / kTwips, (autoRestore ? 1950 : 1185) / kTwips);
}

frmWaitNCEData *frmWaitNCEData::load(QWidget &owner, const QString &caption, bool autoRestore)
{
    frmWaitNCEData *w = find(owner);
    if (!w)
        w = new frmWaitNCEData(owner);
    w->design(autoRestore);
    w->setWindowTitle(caption);
    owner.setCursor(Qt::WaitCursor);
    markOpen(owner, true);
    w->show();
    // Centred on its owner.
    w->move(owner.geometry().center() - w->rect().center());
    return w;
}

frmWaitNCEData *frmWaitNCEData::find(QWidget &owner)
{
    return owner.findChild<frmWaitNCEData *>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
}

void frmWaitNCEData::unload(QWidget &owner)
{
    frmWaitNCEData *w = find(owner);
    if (!w)
        return;
    w->hide();
    w->m_progress->setValue(0);
    // Gone at once: the engines unload it from their own steps, never from inside the window.
    std::unique_ptr<frmWaitNCEData> gone(w);
    owner.unsetCursor();
    markOpen(owner, false);
}

void frmWaitNCEData::setProgress(double percent)
{
    m_progress->setValue(qBound(0, qRound(percent), 100));
}

void frmWaitNCEData::closeEvent(QCloseEvent *event)
{
    // Only the transfer's end unloads it.
    event->ignore();
}
