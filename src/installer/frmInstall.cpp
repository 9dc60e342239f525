#include "installer/frmInstall.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// Places and sizes are given in twips, 15 to a pixel.
QRect tw(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }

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
    f.setPixelSize(std::max(8, size.height() / 4));
    p.setFont(f);
    p.drawText(pix.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return pix;
}
} // namespace

frmInstall::frmInstall(const QString &launchFolder, std::function<bool(const QUrl &)> open, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_paths(InstallPaths::under(launchFolder)),
      m_open(std::move(open))
{
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(QStringLiteral("Morvane - Install"));
    setFixedSize(634, 400);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *side = new QLabel(this);
    side->setObjectName(QStringLiteral("picSide"));
    side->setGeometry(tw(75, 75, 2925, 5850));
    side->setPixmap(picture(side->size(), QStringLiteral("Morvane"), kBack.darker(140)));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("fraPanel"));
    panel->setGeometry(tw(3000, 75, 6435, 5850));
    auto *logo = new QLabel(panel);
    logo->setGeometry(tw(240, 120, 480, 480));
    logo->setPixmap(picture(logo->size(), QStringLiteral("M"), kBack.lighter(150)));
    auto *banner = new QLabel(panel);
    banner->setGeometry(tw(900, 720, 4560, 1260));
    banner->setPixmap(picture(banner->size(), QStringLiteral("Morvane 4.4"), kBack.lighter(130)));
    auto *with = new QLabel(QStringLiteral("with NCE Power Cab and Power Pro"), panel);
    with->setGeometry(tw(900, 2100, 4560, 300));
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
    const auto row = [&](const QString &label, const char *name, const QString &caption, int top) {
        if (!label.isEmpty()) {
            auto *l = new QLabel(label, panel);
            l->setGeometry(tw(480, top, 3000, 300));
            l->setFont(rowFont);
            auto *icon = new QLabel(panel);
            icon->setGeometry(tw(3510, top - 30, 360, 360));
            icon->setPixmap(picture(icon->size(), QStringLiteral(">"), kButton.darker(160)));
        }
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(tw(6900, top, 1935, 420));
        b->setFont(buttonFont);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #FFFF8F; color: black; }"));
        b->setAutoDefault(false);
        return b;
    };
    cmdInstNotes = row(QStringLiteral("Installation Guidance"), "cmdInstNotes", QStringLiteral("View Notes"), 2700);
    cmdInstall = row(QStringLiteral("Install Morvane Program"), "cmdInstall", QStringLiteral("Install"), 3240);
    cmdUserGuide = row(QStringLiteral("View User Guides"), "cmdUserGuide", QStringLiteral("Open Folder"), 3780);
    cmdAdobeRdr = row(QStringLiteral("Install Adobe Reader"), "cmdAdobeRdr", QStringLiteral("Adobe Reader"), 4320);
    cmdClose = row({}, "cmdClose", QStringLiteral("Close"), 4860);
    connect(cmdInstNotes, &QPushButton::clicked, this, &frmInstall::cmdInstNotes_Click);
    connect(cmdInstall, &QPushButton::clicked, this, &frmInstall::cmdInstall_Click);
    connect(cmdUserGuide, &QPushButton::clicked, this, &frmInstall::cmdUserGuide_Click);
    connect(cmdAdobeRdr, &QPushButton::clicked, this, &frmInstall::cmdAdobeRdr_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmInstall::cmdClose_Click);
}

// The desktop's answer is not looked at: a missing file or program is the desktop's to report.
void frmInstall::cmdInstNotes_Click() { m_open(QUrl::fromLocalFile(m_paths.notes)); }

void frmInstall::cmdInstall_Click()
{
    m_open(QUrl::fromLocalFile(m_paths.setup));
    close();
}

void frmInstall::cmdUserGuide_Click() { m_open(QUrl::fromLocalFile(m_paths.userGuides)); }

void frmInstall::cmdAdobeRdr_Click() { m_open(QUrl::fromLocalFile(m_paths.reader)); }

void frmInstall::cmdClose_Click() { close(); }
