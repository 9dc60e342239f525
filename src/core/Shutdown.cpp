#include "core/Shutdown.h"

#include "core/ConfigVarsControl.h"
#include "core/MorvaneState.h"
#include "core/WindowRegistry.h"
#include "platform/MessageService.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

// "Item #3 - Addr 0012 - Configuration Variables" -> "Item #3 - Addr 0012": the caption cut four characters
// before its first capital C.
QString editorTitle(const QString &caption)
{
    const qsizetype c = caption.indexOf(QLatin1Char('C'));
    if (c < 0)
        return caption;
    return caption.left(qMax<qsizetype>(0, c - 3));
}
} // namespace

Shutdown::Shutdown(MorvaneState &state, WindowRegistry &windows, MessageService &messages, Hooks hooks)
    : m_state(state), m_windows(windows), m_messages(messages), m_hooks(std::move(hooks))
{
}

void Shutdown::offerSave(const QString &message, const QString &title, const std::function<bool()> &save,
                         const std::function<void()> &onDeclined)
{
    for (;;) {
        if (m_messages.MsgBoxCentre(message, Msg::YesNo | Msg::Exclamation, title) != Msg::Yes) {
            run(onDeclined);
            return;
        }
        if (save && save())
            return;
        // Cancelled or failed: the work is still unsaved, so the question comes again.
    }
}

bool Shutdown::mnuFileExit_Click()
{
    // 1-2: the only questions that can stop the exit.
    if (m_state.iOperateCount != 0 && m_state.link().bConnected) {
        const QString text = CRLF + QStringLiteral(" Some Items are still under Active Morvane Control !   ") + CRLF +
                             CRLF + QStringLiteral(" All Locos must be stopped and all Operate Windows     ") + CRLF +
                             QStringLiteral(" closed before exiting from the Morvane Program   ") + CRLF + CRLF +
                             QStringLiteral(" Provided no Locos are still moving, you may force     ") + CRLF +
                             QStringLiteral(" Morvane to close by clicking OK - otherwise click     ") + CRLF +
                             QStringLiteral(" Cancel to return and close any open Operate Windows   ") + CRLF;
        if (m_messages.MsgBoxCentre(text, Msg::OKCancel | Msg::Exclamation,
                                    QStringLiteral("Items Under Console Control")) != Msg::OK)
            return false;
    }
    if (m_messages.MsgBoxCentre(QStringLiteral("Close all connections and terminate Morvane ?   "),
                                Msg::YesNo | Msg::Question, QStringLiteral("Confirm Program Exit")) != Msg::Yes)
        return false;

    // 3-12: from here on there is no way back.
    run(m_hooks.shutDownBegins);
    if (m_hooks.isMinimised && m_hooks.isMinimised())
        run(m_hooks.restoreNormal);
    if (m_hooks.setBusyPointer)
        m_hooks.setBusyPointer(true);
    run(m_hooks.closeAllHelp);
    run(m_hooks.stopLinkTimer);
    if (m_hooks.unloadWindows)
        m_hooks.unloadWindows(QStringLiteral("Operate"));
    if (m_state.bAlertShown) {
        run(m_hooks.closeAlert);
        m_state.bAlertShown = false;
    }
    run(m_hooks.stopAllEvents);
    run(m_hooks.showLinkClosed);
    run(m_hooks.releaseServer);
    run(m_hooks.stopOtherTimers);

    // 13-14: edited CVs, each editor in turn.
    for (ConfigVarsControl *editor : m_windows.withPrefixAs<ConfigVarsControl>(QStringLiteral("ConfigVars"))) {
        if (!editor->bCVsChanged())
            continue;
        const QString text = QStringLiteral("CV Values or Parameters of this    ") + CRLF +
                             QStringLiteral("  Item have been changed   ") + CRLF + CRLF +
                             QStringLiteral("Do you wish to save these changes     ") + CRLF +
                             QStringLiteral("before exiting from Morvane  ?    ");
        if (m_messages.MsgBoxCentre(text, Msg::YesNo | Msg::Exclamation,
                                    QStringLiteral("Unsaved Edits - ") + editorTitle(editor->caption())) == Msg::Yes)
            editor->cmdUpdate_Click();
    }
    if (m_hooks.unloadWindows)
        m_hooks.unloadWindows(QStringLiteral("ConfigVars"));

    // 15-16: AIU allocation.
    if (m_state.aiu().bAIUAllocChanged)
        offerSave(QStringLiteral("AIU Allocations have been changed   ") + CRLF + CRLF +
                      QStringLiteral("  - Save Changed Allocations to File ? "),
                  QStringLiteral("Allocation Settings Changed"), m_hooks.saveAIUAllocation);
    if (m_hooks.unloadWindows)
        m_hooks.unloadWindows(QStringLiteral("AIUAllocView"));

    // 17: macros.
    if (m_hooks.macrosEdited && m_hooks.macrosEdited())
        offerSave(QStringLiteral("Macro Contents have been changed  -  ") + CRLF + CRLF +
                      QStringLiteral("Do you wish to save these changes     ") + CRLF +
                      QStringLiteral("before exiting from Morvane  ?    "),
                  QStringLiteral("Save Macro Changes ?"), m_hooks.saveMacros, m_hooks.quitMacros);

    // 18-19: mimic set.
    if (m_state.mimic().bMimicSetChanged)
        offerSave(QStringLiteral("Mimic Set has Changed  -  Save Mimic Set ?   "), QStringLiteral("Mimic Set Changed"),
                  m_hooks.saveMimicSet);
    if (m_hooks.unloadWindows)
        m_hooks.unloadWindows(QStringLiteral("Mimic"));
    run(m_hooks.releaseMimicSet);

    // 20-22: accessory states and the item list; one successful save answers both.
    if (m_state.items().bAcsyStatusChanged || m_state.items().bLocoTrackChanged)
        offerSave(QStringLiteral(" Status of Accessory Outputs has changed ") + CRLF + CRLF +
                      QStringLiteral(" Save Item List with All Changes ?    "),
                  QStringLiteral("Accessory Status Changed"),
                  [this] { return m_hooks.saveItemListAs && m_hooks.saveItemListAs(); });
    if (m_state.items().bListChanged)
        offerSave(QStringLiteral("Item List has changed  -  Save Item List ?   "), QStringLiteral("Item List Changed"),
                  [this] { return m_hooks.saveItemListAs && m_hooks.saveItemListAs(); });
    if (m_state.items().bItemListLoaded)
        run(m_hooks.closeItemList);

    // 23-28.
    run(m_hooks.closeStatusLog);
    run(m_hooks.saveWindowSettings);
    run(m_hooks.saveMRUList);
    run(m_hooks.saveCommandNone);
    run(m_hooks.unloadOtherWindows);
    run(m_hooks.releaseTables);
    run(m_hooks.releaseInstance);
    if (m_hooks.setBusyPointer)
        m_hooks.setBusyPointer(false);
    run(m_hooks.endProcess);
    return true;
}
