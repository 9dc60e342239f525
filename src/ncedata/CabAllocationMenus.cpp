/*
 * Adapts the item list to the allocation window's AllocationList interface and opens and closes
 * that window around it. ItemListAllocation turns the window's 1-based item numbers into positions
 * in the list's item vector and reads rows and addresses through the item list's controller and
 * row index. The constructor hands open() to the item list host, which calls it for Allocate NCE
 * Cab and Deallocate. open() builds the window with its services, registers it with the transfer
 * view and loads it. The window's closed service runs closed(), which unregisters it, keeps the
 * cab it closed on and sets the item menus from the current row.
 */
#include "ncedata/CabAllocationMenus.h"

#include "link/TransferLockout.h"
#include "link/frmWaitNCEData.h"
#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "core/UserAlertModel.h"
#include "items/ItemFormat.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListRows.h"
#include "items/QtItemListHost.h"
#include "link/LinkAttach.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "link/MainTransferView.h"
#include "ncedata/frmNCEAllocate.h"
#include "platform/Settings.h"

#include <QLabel>

// The item list's rows and items as the allocation window reads and marks them.
class ItemListAllocation : public AllocationList
{
public:
    explicit ItemListAllocation(ItemListAttachment &items) : m_items(items) {}

    bool listOpen() const override { return m_items.listState().bItemListLoaded; }
    int currentRow() const override { return m_items.listState().iCurRow; }
    QString rowText(int row, Column column) const override
    {
        // Row numbers start at 1; row 0 or below reads as empty text without asking the
        // controller, so a list with no current row gives nothing.
        if (row < 1)
            return {};
        return m_items.controller().rowText(row, toColumn(column));
    }
    std::optional<int> findRow(const QString &key, bool longColumn) const override
    {
        return m_items.rows().findRow(key, longColumn ? ItemFormat::ExAddr : ItemFormat::PrAddr);
    }
    std::optional<int> currentItem() const override
    {
        // The text after the key's first character is read as the item number: a key whose tail is
        // "12" gives item 12 only when the list holds at least 12 items, and any other key gives
        // nothing.
        const QString key = m_items.listState().sCurItemKey;
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        if (!ok || !item(n))
            return std::nullopt;
        return n;
    }
    std::optional<int> rowItem(int row) const override
    {
        // The row index answers with a 0-based position, negative for a row with no item; adding 1
        // gives the number item() and the window use.
        const int index = m_items.rows().rowItem(row);
        if (index < 0)
            return std::nullopt;
        return index + 1;
    }
    std::vector<int> heldItems(int cab, const QString &key, bool longColumn) const override
    {
        std::vector<int> held;
        const auto &list = m_items.listState().ItemList;
        // Deleted items and accessories are skipped, and a cab holds an item when its controller
        // value is 32 plus the cab, so cab 5 holds items whose controller is 37.
        for (int n = 1; n <= int(list.size()); ++n) {
            const clsItem &it = list[size_t(n - 1)];
            if (it.Deleted() || it.ItemType() == clsItem::TypeAccessory || it.Controller() != 32 + cab)
                continue;
            // The key has to be written as the chosen column reads, since it is compared as text,
            // not as a number.
            if ((longColumn ? ItemFormat::exAddrText(it) : ItemFormat::prAddrText(it)) == key)
                held.push_back(n);
        }
        return held;
    }
    std::optional<caballoc::EntryItem> entryItem(int n) const override
    {
        const clsItem *it = item(n);
        if (!it)
            return std::nullopt;
        caballoc::EntryItem e;
        e.type = it->ItemType();
        e.forward = it->Forward();
        e.speedSteps = it->SpeedSteps();
        e.headlight = it->Headlight();
        e.functionsLow = it->FunctionsLow();
        // MainCV takes the CV number less one: 0 gives CV1, 16 to 18 give CV17 to CV19.
        e.cv1 = it->MainCV(0);
        e.cv17 = it->MainCV(16);
        e.cv18 = it->MainCV(17);
        e.cv19 = it->MainCV(18);
        return e;
    }
    bool underControl(int n) const override
    {
        const clsItem *it = item(n);
        // Moving, a headlight on, or any low function on counts as under control; an item number
        // outside the list never does.
        return it && (it->Speed() != 0 || it->Headlight() || it->FunctionsLow() != 0);
    }
    void holdByCab(int n, int cab, bool top) override
    {
        const clsItem *it = item(n);
        if (!it)
            return;
        // The item keeps its own run state; only the cab's marks change.
        CabEntryState st;
        st.speed = it->Speed();
        st.forward = it->Forward();
        st.steps128 = it->SpeedSteps() == 128;
        st.headlight = it->Headlight();
        st.functionsLow = it->FunctionsLow();
        m_items.rows().holdByCab(n, cab, top, st);
    }
    void release(int n) override { m_items.rows().release(n); }

private:
    // The Controller case breaks out to the closing return, which is also what any value outside
    // the four cases gets.
    static int toColumn(Column c)
    {
        switch (c) {
        case Column::Description:
            return ItemFormat::Description;
        case Column::PrAddr:
            return ItemFormat::PrAddr;
        case Column::ExAddr:
            return ItemFormat::ExAddr;
        case Column::Controller:
            break;
        }
        return ItemFormat::Controller;
    }
    const clsItem *item(int n) const
    {
        const auto &list = m_items.listState().ItemList;
        // Numbers outside 1 to the list's size give null, so every caller checks before it reads.
        if (n < 1 || n > int(list.size()))
            return nullptr;
        return &list[size_t(n - 1)];
    }

    ItemListAttachment &m_items;
};

CabAllocationMenus::CabAllocationMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link,
                                       ItemListAttachment &items, Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link), m_items(items), m_settings(settings),
      m_list(std::make_unique<ItemListAllocation>(items))
{
    // The destructor clears this hook, so the item list never calls open() on a destroyed object.
    m_items.host().cabAllocation = [this](bool deallocate, const QString &label) { open(deallocate, label); };
    window.setWindowAvailable(SubsystemWindow::CabAllocation);
}

CabAllocationMenus::~CabAllocationMenus()
{
    m_items.host().cabAllocation = nullptr;
    m_link.transferView().setAllocationView(nullptr);
    // m_form is null once the window has been destroyed, and deleting null does nothing.
    delete m_form.data();
}

frmNCEAllocate *CabAllocationMenus::window() const { return qobject_cast<frmNCEAllocate *>(m_form.data()); }

void CabAllocationMenus::open(bool deallocate, const QString &label)
{
    // A second request only brings the open window forward; its mode and label are not used.
    if (frmNCEAllocate *open = window()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // No transfer or operate window may start under this one: the NCE menu and the operate entries go off here,
    // on the window's own menus (the item list's copy of the NCE menu's state is not the menu's).
    transferLockout::lockOut(m_window, m_link.session().link());
    frmNCEAllocate::Services services;
    services.emergencyStop = [this] { m_window.InitiateEmStop(); };
    services.userAlert = [this](const QString &caption, int kind, const QString &subject, const QString &note) {
        m_window.alertModel().showUserAlert(caption, kind, subject, note);
    };
    // An empty caption closes the wait window; any other text opens it with that caption.
    services.transferWait = [this](const QString &caption) {
        if (caption.isEmpty())
            frmWaitNCEData::unload(m_window.widget());
        else
            frmWaitNCEData::load(m_window.widget(), caption);
    };
    services.closed = [this](int lastCab) { closed(lastCab); };
    // The window starts from the last cab allocated, as kept in the item state, and reads item
    // rows through m_list.
    auto *form = new frmNCEAllocate(m_ms, m_link.session().link(), *m_list, m_window.messages(), std::move(services),
                                    deallocate, m_ms.items().iLastCabAlloc, &m_window.widget());
    form->setAttribute(Qt::WA_QuitOnClose, false);
    // The label shows the description as it stands (the opener doubled its "&" for a caption).
    QString text = label;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    form->lblAllocItem()->setText(text);
    m_form = form;
    m_link.transferView().setAllocationView(form);
    // The view is cleared here only when m_form no longer tracks a window, which covers a window
    // destroyed without its closed service having run.
    connect(form, &QObject::destroyed, this, [this] {
        if (!m_form)
            m_link.transferView().setAllocationView(nullptr);
    });
    form->show();
    // Form_Load runs after the label is set and the transfer view points at the window, so the
    // page reads it starts are reported to it.
    form->Form_Load();
}

void CabAllocationMenus::closed(int lastCab)
{
    m_link.transferView().setAllocationView(nullptr);
    m_items.setLastCabAlloc(lastCab);
    // The cab is saved as decimal text, so the next session opens on the same cab.
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), QString::number(lastCab));
    LinkController &link = m_link.session().link();
    transferLockout::releaseMenus(m_window, link);
    const int row = m_ms.items().iCurRow;
    // Row 0 means no current row, and the item menus are then left as they were.
    if (row != 0) {
        // A Controller column that does not begin with "NC", in any case, marks the item as held
        // by no cab: allocate and operate come on and deallocate is hidden; otherwise the reverse.
        const bool free =
            !m_list->rowText(row, AllocationList::Column::Controller).toUpper().startsWith(QLatin1String("NC"));
        for (const char *name : {"mnuItemAllocNCE", "mnuPopUpAllocNCE"}) {
            m_window.setItemEnabled(QLatin1String(name), free);
            m_window.setItemVisible(QLatin1String(name), free);
        }
        for (const char *name : {"mnuItemDeallocate", "mnuPopUpDeallocate"})
            m_window.setItemVisible(QLatin1String(name), !free);
        for (const char *name : {"mnuItemOperate", "mnuPopUpOperate"})
            m_window.setItemEnabled(QLatin1String(name), free);
        m_window.setButtonEnabled(QStringLiteral("Operate"), free);
    }
    m_window.widget().raise();
    m_window.widget().activateWindow();
}
