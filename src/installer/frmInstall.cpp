#include "installer/frmInstall.h"

#include "installer/LauncherDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
const QColor kBack(0x33, 0x33, 0x99);
const QColor kButton(0xFF, 0xFF, 0x8F);

// The pictures are drawn here: a plain panel with a line of text, in the launcher's colours.
QPixmap picture(QSize size, const QString &text, const QColor &fill)
{
    QPixmap pix(size);
    pix.fill(fill);
    QPainter p(&pix);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(std::max(8, std::min(size.height() / 4, size.width() / std::max<int>(3, text.size()))));
    p.setFont(f);
    p.drawText(pix.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return pix;
}

QLabel *pictureLabel(QWidget *parent, const char *name, QSize size, const QString &text, const QColor &fill)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(size);
    l->setPixmap(picture(size, text, fill));
    return l;
}
} // namespace

frmInstall::frmInstall(const QString &launchFolder, LauncherDesktop &desktop, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_paths(InstallPaths::under(launchFolder)),
      m_desktop(desktop)
{
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(QStringLiteral("Morvane - Install"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *side = pictureLabel(this, "picSide", QSize(195, 390), QStringLiteral("Morvane"), kBack.darker(140));
    auto *logo = pictureLabel(this, "picLogo", QSize(32, 32), QStringLiteral("M"), kBack.lighter(150));
    auto *banner = pictureLabel(this, "picBanner", QSize(304, 84), QStringLiteral("Morvane 4.4"), kBack.lighter(130));
    auto *with = new QLabel(QStringLiteral("with NCE Power Cab and Power Pro"), this);
    with->setAlignment(Qt::AlignCenter);
    QFont italic(QStringLiteral("Verdana"), 11);
    italic.setBold(true);
    italic.setItalic(true);
    with->setFont(italic);

    QFont rowFont(QStringLiteral("Verdana"), 11);
    rowFont.setBold(true);
    QFont buttonFont = font();
    buttonFont.setPointSizeF(9.75);
    buttonFont.setBold(true);
    auto *rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    int row = 0;
    const auto addRow = [&](const QString &label, const char *name, const QString &caption) {
        if (!label.isEmpty()) {
            auto *l = new QLabel(label, this);
            l->setFont(rowFont);
            rows->addWidget(l, row, 0);
            rows->addWidget(pictureLabel(this, "picRow", QSize(24, 24), QStringLiteral(">"), kButton.darker(160)), row,
                            1);
        }
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(129);
        b->setFont(buttonFont);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #FFFF8F; color: black; padding: 4px; }"));
        b->setAutoDefault(false);
        rows->addWidget(b, row++, 2);
        return b;
    };
    cmdInstNotes = addRow(QStringLiteral("Installation Guidance"), "cmdInstNotes", QStringLiteral("View Notes"));
    cmdInstall = addRow(QStringLiteral("Install Morvane Program"), "cmdInstall", QStringLiteral("Install"));
    cmdUserGuide = addRow(QStringLiteral("View User Guides"), "cmdUserGuide", QStringLiteral("Open Folder"));
    cmdPdfViewer = addRow(QStringLiteral("PDF Viewer for the Guides"), "cmdPdfViewer", QStringLiteral("PDF Viewer"));
    cmdClose = addRow({}, "cmdClose", QStringLiteral("Close"));
    connect(cmdInstNotes, &QPushButton::clicked, this, &frmInstall::cmdInstNotes_Click);
    connect(cmdInstall, &QPushButton::clicked, this, &frmInstall::cmdInstall_Click);
    connect(cmdUserGuide, &QPushButton::clicked, this, &frmInstall::cmdUserGuide_Click);
    connect(cmdPdfViewer, &QPushButton::clicked, this, &frmInstall::cmdPdfViewer_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmInstall::cmdClose_Click);

    auto *panel = new QVBoxLayout;
    panel->addWidget(logo, 0, Qt::AlignLeft);
    panel->addWidget(banner, 0, Qt::AlignHCenter);
    panel->addWidget(with);
    panel->addSpacing(16);
    panel->addLayout(rows);
    panel->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(side);
    layout->addLayout(panel, 1);
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(634, 400)));
}

QString frmInstall::defaultPrefix() { return QDir(QDir::homePath()).filePath(QStringLiteral(".local")); }

QStringList frmInstall::installArguments(const InstallPaths &paths, const QString &prefix)
{
    return {QStringLiteral("--install"), paths.setupTree, QStringLiteral("--prefix"), prefix};
}

bool frmInstall::openExisting(const QString &path, const QString &what)
{
    if (!QFileInfo::exists(path)) {
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         what + QStringLiteral(" is missing:\n") + QDir::toNativeSeparators(path), true);
        return false;
    }
    if (!m_desktop.open(QUrl::fromLocalFile(path))) {
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         QStringLiteral("The desktop could not open ") + QDir::toNativeSeparators(path), true);
        return false;
    }
    return true;
}

void frmInstall::cmdInstNotes_Click() { openExisting(m_paths.notes, QStringLiteral("The installation notes page")); }

void frmInstall::cmdUserGuide_Click() { openExisting(m_paths.userGuides, QStringLiteral("The user guides folder")); }

void frmInstall::cmdInstall_Click()
{
    if (!QFileInfo::exists(m_paths.setupScript)) {
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         QStringLiteral("The set-up is missing: no build of Morvane lies in ") +
                             QDir::toNativeSeparators(m_paths.setupTree),
                         true);
        return;
    }
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty()) {
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         QStringLiteral("The set-up needs cmake: install the Debian package cmake"), true);
        return;
    }
    QDir().mkpath(defaultPrefix());
    const QString prefix = m_desktop.choosePrefix(this, defaultPrefix());
    if (prefix.isEmpty())
        return;
    cmdInstall->setEnabled(false);
    setCursor(Qt::WaitCursor);
    m_desktop.run(cmake, installArguments(m_paths, prefix), [this, prefix](int code, const QString &output) {
        unsetCursor();
        cmdInstall->setEnabled(true);
        const bool ok = code == 0;
        // The end of the set-up's output, from the start of a line.
        QString tail = output.right(1500);
        if (tail.size() < output.size())
            tail = tail.mid(tail.indexOf(QLatin1Char('\n')) + 1);
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         ok ? QStringLiteral("Morvane is installed in ") + QDir::toNativeSeparators(prefix) +
                                  QStringLiteral(".\nIt is on the desktop's menu as \"Morvane\".\n\n") + tail
                            : QStringLiteral("The set-up failed (exit code %1):\n\n").arg(code) + tail,
                         !ok);
        emit installEnded(ok);
        if (ok)
            close();
    });
}

void frmInstall::cmdPdfViewer_Click()
{
    const QString viewer = m_desktop.pdfViewer();
    if (viewer.isEmpty()) {
        m_desktop.report(this, QStringLiteral("Morvane - Install"),
                         QStringLiteral("No PDF viewer is set on this computer. The user guides need one: install "
                                        "the Debian package ") +
                             pdfViewerPackage() + QStringLiteral(" (sudo apt install ") + pdfViewerPackage() +
                             QStringLiteral(")."),
                         true);
        return;
    }
    m_desktop.report(this, QStringLiteral("Morvane - Install"),
                     QStringLiteral("PDF files open with ") + viewer + QStringLiteral(": nothing more is needed."),
                     false);
}

void frmInstall::cmdClose_Click() { close(); }
