#include "link/frmWaitNCEData.h"

#include "core/MorvaneState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTwips = 15;
// Room the title bar takes beside its caption: the window's icon and its buttons.
constexpr int kTitleBarAllowance = 120;
const char *const kName = "frmWaitNCEData";

} // namespace

frmWaitNCEData::frmWaitNCEData(QWidget &owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QLatin1String(kName));
    setModal(false);
    setCursor(Qt::WaitCursor);
    // The designed size (3855 x 1185 twips) is the least; the layout grows to fit this platform's fonts.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(240 / kTwips, 120 / kTwips, 240 / kTwips, 120 / kTwips);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    auto *wait = new QLabel(QStringLiteral("Please wait for data transfer to complete  . . . . "), this);
    wait->setObjectName(QStringLiteral("lblWait"));
    column->addWidget(wait);
    auto *noCabs = new QLabel(QStringLiteral("Do not operate NCE Handheld Cabs at this time"), this);
    noCabs->setObjectName(QStringLiteral("lblNoCabs"));
    column->addWidget(noCabs);
    m_progress = new QProgressBar(this);
    m_progress->setMinimumHeight(270 / kTwips);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Data Transfer Progress"));
    column->addWidget(m_progress);
    m_autoSysLoad = new QLabel(this);
    m_autoSysLoad->setObjectName(QStringLiteral("lblAutoSysLoad"));
    m_autoSysLoad->setMinimumHeight(240 / kTwips);
    m_autoSysLoad->setAlignment(Qt::AlignCenter);
    column->addWidget(m_autoSysLoad);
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
    // The label belongs to the connect-time restore only: otherwise it holds no text a screen reader could find.
    m_autoSysLoad->setText(autoRestore ? QStringLiteral("Auto Restore - Combined  System Data") : QString());
    m_autoSysLoad->setVisible(autoRestore);
    m_designHeight = (autoRestore ? 1950 : 1185) / kTwips;
    fitCaption();
}

// At least the designed size, wide enough for the caption in the title bar and tall enough for the texts.
void frmWaitNCEData::fitCaption()
{
    const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
    const int width = std::max({3855 / kTwips, captionWidth + kTitleBarAllowance, layout()->minimumSize().width()});
    const int height = qMax(m_designHeight, layout()->minimumSize().height());
    setMinimumSize(width, height);
    resize(width, height);
}

frmWaitNCEData *frmWaitNCEData::load(QWidget &owner, const QString &caption, bool autoRestore)
{
    frmWaitNCEData *w = find(owner);
    if (!w)
        w = new frmWaitNCEData(owner);
    w->design(autoRestore);
    w->setWindowTitle(caption);
    w->fitCaption();
    owner.setCursor(Qt::WaitCursor);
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
}

void frmWaitNCEData::setProgress(double percent) { m_progress->setValue(qBound(0, qRound(percent), 100)); }

void frmWaitNCEData::closeEvent(QCloseEvent *event)
{
    // Only the transfer's end unloads it.
    event->ignore();
}
