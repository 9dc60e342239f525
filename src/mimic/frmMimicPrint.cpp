#include "mimic/frmMimicPrint.h"

#include "platform/FileDialogs.h"
#include "mimic/frmMimic.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QFileInfo>

namespace {
// The printer last chosen in any diagram window; the default printer until then.
QString &lastPrinter()
{
    static QString name;
    return name;
}
const QString kPdf = QStringLiteral("PDF File");
} // namespace

frmMimicPrint::frmMimicPrint(frmMimic &window) : QWidget(&window, Qt::Tool), m_window(window)
{
    setObjectName(QStringLiteral("pbxPrintOptions"));
    setWindowTitle(QStringLiteral("Print Mimic"));
    auto *layout = new QVBoxLayout(this);
    auto *dest = new QGroupBox(QStringLiteral("Destination"), this);
    auto *dl = new QVBoxLayout(dest);
    m_image = new QRadioButton(QStringLiteral("Save as BMP Image"), dest);
    m_printer = new QRadioButton(QStringLiteral("Output to Printer"), dest);
    m_printer->setChecked(true);
    dl->addWidget(m_image);
    dl->addWidget(m_printer);
    auto *page = new QGroupBox(QStringLiteral("Page Size"), this);
    auto *pl = new QVBoxLayout(page);
    m_a4 = new QRadioButton(QStringLiteral("A4"), page);
    m_letter = new QRadioButton(QStringLiteral("Letter"), page);
    m_letter->setChecked(true);
    pl->addWidget(m_a4);
    pl->addWidget(m_letter);
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("cboPrinters"));
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    m_printers->addItem(kPdf);
    if (lastPrinter().isEmpty())
        lastPrinter() = QPrinterInfo::defaultPrinterName();
    const int found = m_printers->findText(lastPrinter());
    m_printers->setCurrentIndex(found >= 0 ? found : m_printers->count() - 1);
    connect(m_printers, &QComboBox::currentTextChanged, this, [](const QString &t) { lastPrinter() = t; });
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setToolTip(QStringLiteral("Send Output to Printer or File"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setToolTip(QStringLiteral("Quit Print Operation"));
    layout->addWidget(dest);
    layout->addWidget(page);
    m_lblSelectPrinter = new QLabel(QStringLiteral("Select Printer"), this);
    m_lblSelectPrinter->setObjectName(QStringLiteral("lblSelectPrinter"));
    m_lblSelectPrinter->setBuddy(m_printers);
    layout->addWidget(m_lblSelectPrinter);
    layout->addWidget(m_printers);
    layout->addWidget(m_print);
    layout->addWidget(cancel);
    connect(m_image, &QRadioButton::toggled, this, &frmMimicPrint::destinationChanged);
    connect(m_print, &QPushButton::clicked, this, &frmMimicPrint::cmdPrintMimic_Click);
    connect(cancel, &QPushButton::clicked, this, [this] {
        hide();
        emit cancelled();
    });
}

void frmMimicPrint::destinationChanged()
{
    const bool printer = m_printer->isChecked();
    m_printers->setEnabled(printer);
    m_lblSelectPrinter->setEnabled(printer);
    m_a4->parentWidget()->setEnabled(printer);
    m_print->setText(printer ? QStringLiteral("Print") : QStringLiteral("Save"));
}

QString frmMimicPrint::proposedImageName(int n, const QDate &date)
{
    return QStringLiteral("Mimic%1-Image-%2")
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().toString(date, QStringLiteral("dd-MMM-yy")));
}

bool frmMimicPrint::PrintMimicPicture(QPrinter &printer, const QImage &picture, bool a4)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter));
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF page = p.viewport();
    const qreal ratio = qreal(picture.width()) / qMax(1, picture.height());
    QSizeF size = ratio >= page.width() / page.height() ? QSizeF(page.width(), page.width() / ratio)
                                                        : QSizeF(page.height() * ratio, page.height());
    size *= 0.8;
    p.drawImage(QRectF(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size), picture);
    return p.end();
}

void frmMimicPrint::cmdPrintMimic_Click()
{
    hide();
    const QImage picture = m_window.capture();
    const auto &req0 = m_window.requests();
    const QString dir = req0.lastMimicDir ? req0.lastMimicDir() : QString();
    if (m_printer->isChecked()) {
        QPrinter printer(QPrinter::HighResolution);
        if (m_printers->currentText() == kPdf) {
            SaveRequest req{QStringLiteral("Morvane - Print Mimic to PDF"), dir,
                            QStringLiteral("PDF Files (*.pdf)|*.pdf"), QStringLiteral("pdf"),
                            proposedImageName(m_window.iMimicNo(), QDate::currentDate())};
            const QString path = FileDialogs::savePath(m_window, req);
            if (path.isEmpty())
                return;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
        } else {
            printer.setPrinterName(m_printers->currentText());
        }
        if (!PrintMimicPicture(printer, picture, m_a4->isChecked()))
            m_window.MimicMsgBox(QStringLiteral("Error reported by Printer Driver"), Msg::Exclamation,
                                 QStringLiteral("Print Error"));
        return;
    }
    SaveRequest req{QStringLiteral("Morvane - Save Mimic Image"), dir,
                    QStringLiteral("Mimic Images (*.bmp)|*.bmp|PNG Images (*.png)|*.png|All Files (*.*)|*.*"),
                    QStringLiteral("bmp"), proposedImageName(m_window.iMimicNo(), QDate::currentDate())};
    const QString path = FileDialogs::savePath(m_window, req);
    if (path.isEmpty())
        return;
    if (req0.setLastMimicDir)
        req0.setLastMimicDir(QFileInfo(path).absolutePath());
    const QByteArray format = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
    if (!picture.save(path, format.constData())) {
        m_window.MimicMsgBox(QStringLiteral("Bad Filename or Cannot Access Selected File"), Msg::Exclamation,
                             QStringLiteral("Save Error"));
        return;
    }
    m_window.MimicMsgBox(QStringLiteral("Mimic Image Saved  "), Msg::Information, QStringLiteral("Save OK"));
}
