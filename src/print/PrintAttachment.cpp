/*
 * Connects the print window to the main window and supplies it with report data. The constructor
 * sets up the print window's services (help, emergency stop, link pause and printer lookup) and
 * installs the menu callbacks, and the destructor removes them. The ReportSources overrides copy
 * the item list, macro grid and AIU state into report inputs each time they are called. The print
 * window is created per use and is modal.
 */
#include "print/PrintAttachment.h"

#include "aiu/AiuAttachment.h"
#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "mimic/MimicAttachment.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "print/QtPrintSurface.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableWidget>

using namespace std::chrono_literals;

namespace {

// The printer and the surface that paints on it, as one.
class PrinterSurface : public PrintSurface
{
public:
    // m_printer is declared before m_surface, so the printer exists when the surface binds to it
    // and outlives it on destruction.
    explicit PrinterSurface(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)), m_surface(*m_printer) {}
    void begin(bool landscape) override { m_surface.begin(landscape); }
    using PrintSurface::printLine;
    void printLine(const Spans &spans) override { m_surface.printLine(spans); }
    void newPage() override { m_surface.newPage(); }
    void end() override { m_surface.end(); }
    QString error() const override { return m_surface.error(); }

private:
    std::unique_ptr<QPrinter> m_printer;
    QtPrintSurface m_surface;
};

std::unique_ptr<QPrinter> printerNamed(const QString &name)
{
    // An empty name selects the system default printer. An unknown name, or no default, gives no
    // printer.
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Morvane"));
    return printer;
}

} // namespace

PrintAttachment::PrintAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings,
                                 ItemListAttachment &itemList, MacroMenus &macros, AiuAttachment &aiu,
                                 MimicAttachment &mimic, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_settings(settings), m_itemList(itemList), m_macros(macros),
      m_aiu(aiu), m_mimic(mimic)
{
    m_services.help = [this](int topic) { m_window.ShowHelpTopic(topic); };
    m_services.emergencyStop = [this] { m_window.InitiateEmStop(); };
    m_services.takeLink = [this] { return takeLink(); };
    // The printer service returns null when no printer is found, and the surface then owns its
    // QPrinter.
    m_services.printer = [](const QString &name) -> std::unique_ptr<PrintSurface> {
        auto printer = printerNamed(name);
        if (!printer)
            return nullptr;
        return std::make_unique<PrinterSurface>(std::move(printer));
    };
    m_services.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    m_services.defaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };

    window.setWindowAvailable(SubsystemWindow::Print);
    m_itemList.host().printWindow = [this] { mnuFilePrint_Click(); };
    window.setHandler(QStringLiteral("mnuFilePrintSetup"), [this] { mnuFilePrintSetup_Click(); });
}

PrintAttachment::~PrintAttachment()
{
    // Clears the callbacks that capture this object, so the host and menu do not call into it
    // after destruction.
    m_itemList.host().printWindow = nullptr;
    m_window.setHandler(QStringLiteral("mnuFilePrintSetup"), nullptr);
    // An open print window is deleted with this object. The QPointer is null if there is none.
    delete m_dialog.data();
}

void PrintAttachment::mnuFilePrint_Click()
{
    // The QPointer is still set while the modal window runs, so a second request during that time
    // is ignored.
    if (m_dialog)
        return;
    m_dialog = new frmPrint(m_settings, m_window.messages(), *this, m_printState, m_services, &m_window.widget());
    m_dialog->exec();
    // Deleting the window nulls m_dialog, so the next request can open a new one.
    delete m_dialog.data();
    m_window.widget().raise();
    m_window.widget().activateWindow();
}

void PrintAttachment::mnuFilePrintSetup_Click()
{
    // The hold lives until this function returns, so it covers the whole run of the set-up dialog.
    PollGate::Hold hold = takeLink();
    std::unique_ptr<QPrinter> printer = printerNamed(m_printState.printerName);
    // Without a printer for the chosen name, no dialog is shown.
    if (printer) {
        QPageSetupDialog dialog(printer.get(), &m_window.widget());
        dialog.exec();
    }
}

PollGate::Hold PrintAttachment::takeLink()
{
    // Only a running link polls; without one there is nothing to pause.
    if (!m_ms.link().bConnected)
        return {};
    // A wait cursor is shown for the up-to-six-second wait for the poll gate.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PollGate::Hold hold = m_ms.pollGate.waitForGrant(6s);
    QApplication::restoreOverrideCursor();
    return hold;
}

ItemRows PrintAttachment::itemRows() const
{
    ItemRows r;
    ItemListController &list = m_itemList.controller();
    r.items = &m_itemList.listState().ItemList;
    r.itemListFile = m_itemList.listState().sItemListFile;
    // List rows are 1-based. Column 0 becomes the row text and columns 1 to 6 go into cols[1..6],
    // leaving cols[0] unset.
    for (int row = 1; row <= list.shownRows(); ++row) {
        ListRow l;
        l.index = list.indexAtRow(row);
        l.text = list.rowText(row, 0);
        for (int c = 1; c <= 6; ++c)
            l.cols[size_t(c)] = list.rowText(row, c);
        l.selected = list.rowSelected(row);
        l.checked = list.rowChecked(row);
        r.rows.push_back(l);
    }
    return r;
}

bool PrintAttachment::itemListLoaded() const { return m_ms.items().bItemListLoaded; }

bool PrintAttachment::routeMacrosLoaded() const { return m_macros.window() != nullptr; }

ListReports::MacroGrid PrintAttachment::macroGrid() const
{
    ListReports::MacroGrid g;
    frmNCEMacroSetup *w = m_macros.window();
    // With the macro window closed, every macro is returned empty and unselected.
    if (!w)
        return g;
    g.routeList = w->sCurrRouteList;
    QTableWidget *grid = w->fxgMacros();
    // Reads at most 256 rows. Column 1 is the description and columns 2 to 11 are the ten entries.
    // Missing cells leave their texts empty.
    for (int n = 0; n < 256 && n < grid->rowCount(); ++n) {
        ListReports::MacroGrid::Macro &m = g.macros[size_t(n)];
        // The colour is taken from the macro table rather than from the grid.
        m.colour = m_macros.macros().MacroColour[size_t(n)];
        if (QTableWidgetItem *d = grid->item(n, 1))
            m.description = d->text();
        for (int k = 0; k < 10; ++k)
            if (QTableWidgetItem *e = grid->item(n, k + 2))
                m.entries[size_t(k)] = e->text();
    }
    // Selection indices outside 0 to 255 are ignored.
    for (int n : w->selectedMacros())
        if (n >= 0 && n < 256)
            g.macros[size_t(n)].selected = true;
    return g;
}

bool PrintAttachment::aiuAllocLoaded() const { return m_ms.aiu().bAIUAllocLoaded; }

ListReports::AiuReportData PrintAttachment::aiuData() const
{
    ListReports::AiuReportData d;
    // These are pointers into the program state, so the data is only valid while that state
    // exists.
    d.aiu = &m_ms.aiu();
    d.turnouts = &m_ms.turnouts();
    d.blocks = &m_ms.blocks();
    d.allocCount = m_aiu.allocation().iAIUAllocCount;
    d.detected = m_ms.transfers().DetAIUList;
    d.detectedCount = m_ms.transfers().iNumDetAIUs;
    return d;
}

bool PrintAttachment::mimicSetLoaded() const { return m_ms.mimic().bMimicSetLoaded; }

QString PrintAttachment::mimicSetFile() const { return m_mimic.mimicState().sMimicSetFile; }

const TurnoutTables &PrintAttachment::turnouts() const { return m_ms.turnouts(); }

const BlockTables &PrintAttachment::blocks() const { return m_ms.blocks(); }
