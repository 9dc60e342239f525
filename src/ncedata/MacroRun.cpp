/*
 * Turns a selection of table macros into a complete run plan before anything is queued. For each
 * macro, plan chooses between one execute-macro command for the station's own copy and the
 * Planner's entry-by-entry walk of accessory commands. Turnouts that the station's copy sets are
 * added as Show steps. One Planner serves the whole selection, so its record of linked macros
 * spans every selected macro. A repeated link keeps the commands planned before it, while a No to
 * the question leaves the plan empty.
 */
#include "ncedata/MacroRun.h"
#include "core/TextFormat.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace macrorun {

namespace {


// target is the macro the link would run again and holder is the macro holding that link; only the
// serial wording names the holder.
QString linkErrorText(int target, int holder, bool usb)
{
    QStringList lines{QStringLiteral("Linked Macro ") + macro::threeDigits(target) +
                          QStringLiteral(" will be executed more than once    "),
                      QStringLiteral("   in the selected sequence     "), QString(),
                      QStringLiteral("To prevent any possibility of an endless execution     ")};
    if (usb) {
        lines << QStringLiteral("loop, the selected sequence will be terminated when    ")
              << QStringLiteral("all preceding Macro commands have been executed   ");
    } else {
        lines << QStringLiteral("loop, the selected sequence will be terminated at    ")
              << QStringLiteral("the end of Macro ") + macro::threeDigits(holder) +
                     QStringLiteral(" when all preceding Macro   ")
              << QStringLiteral("commands have been executed   ");
    }
    return lines.join(TextFormat::CrLf);
}

using Kind = MacroRunCommand::Kind;

class Planner
{
public:
    Planner(const MacroState &m, MacroRunPlan &p, bool usb) : m_macros(m), m_plan(p), m_usb(usb) {}

    // The station's macro `station`, which holds the table's macro `macro`.
    void execute(int station, int macro)
    {
        // The row is the table macro + 1 and column 2 is entry 1's cell; turnout 0 and '-' because
        // no turnout is set by this step.
        m_plan.commands.push_back({Kind::Queue, executeMacro(station), 0, u'-', macro + 1, 2});
    }

    // Entry by entry, following links; false: the run ends (a link to a macro already run).
    bool entries(int macro)
    {
        int current = macro;
        for (;;) {
            // Only macros whose link cache shows a link are marked, so a link back to any marked
            // macro ends the run, whether it was walked in this call or for an earlier selected
            // macro.
            if (m_macros.hasLink(current))
                m_marked.insert(current);
            int next = -1;
            for (int k = 1; k <= MacroState::Entries; ++k) {
                const MacroEntryBytes e = m_macros.entry(current, k);
                if (macro::isEmpty(e.t, e.u))
                    break;
                if (macro::isLink(e.t)) {
                    if (m_marked.count(e.u)) {
                        m_plan.linkError = linkErrorText(e.u, current, m_usb);
                        return false;
                    }
                    next = e.u;
                    break;
                }
                // Entries shown as errors are sent with the address the accessory rule gives.
                const int decoderBits = (e.t & 0x3F) | (((~e.u) & 0x70) << 2);
                const int decoder = decoderBits > 0 ? decoderBits - 1 : 383;
                const int address = decoder * 4 + ((e.u >> 1) & 3) + 1;
                const bool normal = (e.u & 1) != 0;
                m_plan.commands.push_back(
                    {Kind::Accessory, accessory(address, normal), address, normal ? u'N' : u'R', current + 1, k + 1});
            }
            // A macro with no link entry ends the walk; a link moves on to its target, whose
            // entries follow in the same plan.
            if (next < 0)
                return true;
            current = next;
        }
    }

    // What the station's own macro sets: links followed, each macro once (a cycle ends the walk).
    void displayWalk(int macro)
    {
        // seen stops a link cycle, and unlike entries a repeat ends quietly with no error; only
        // entries that DecodeMacroEntry calls accessories become Show steps.
        std::set<int> seen;
        int current = macro;
        while (current >= 0 && seen.insert(current).second) {
            int next = -1;
            for (int k = 1; k <= MacroState::Entries; ++k) {
                const MacroEntryBytes e = m_macros.entry(current, k);
                if (macro::isEmpty(e.t, e.u))
                    break;
                if (macro::isLink(e.t)) {
                    next = e.u;
                    break;
                }
                const DecodedMacroEntry d = macro::DecodeMacroEntry(e.t, e.u);
                if (d.kind == MacroEntryKind::Accessory)
                    m_plan.commands.push_back({Kind::Show, {}, d.address, d.normal ? u'N' : u'R', 0, 0});
            }
            current = next;
        }
    }

private:
    const MacroState &m_macros;
    MacroRunPlan &m_plan;
    bool m_usb;
    std::set<int> m_marked;
};

bool bit(std::uint8_t bits, int set) { return set >= 0 && (bits & macro::setBit(set)); }

} // namespace

} // namespace macrorun

int MacroRunPlan::queued() const
{
    // Pauses count, since they enter the command queue like execute-macro commands.
    return int(std::count_if(commands.begin(), commands.end(),
                             [](const MacroRunCommand &c) { return c.kind != MacroRunCommand::Kind::Show; }));
}

namespace macrorun {

// The count 2 covers the two bytes after the reply descriptor; only the macro number's low byte is
// sent.
QByteArray executeMacro(int macro) { return QByteArray::fromHex("02019C") + QByteArray(1, char(macro & 0xFF)); }

QByteArray accessory(int address, bool normal)
{
    // The count 5 covers the bytes that follow: 0xAD, the address high and low bytes, 3 for normal
    // or 4 for reverse, and a zero. Example: address 300 gives 0x01, 0x2C.
    QByteArray c = QByteArray::fromHex("0501AD");
    c.append(char((address >> 8) & 0xFF));
    c.append(char(address & 0xFF));
    c.append(char(normal ? 0x03 : 0x04));
    c.append(char(0));
    return c;
}

QByteArray pause() { return QByteArray(4, char(0xFF)); }

QString editedNotUpdatedText(bool usb)
{
    QStringList lines;
    if (usb)
        lines << QStringLiteral("Selected Macro Set retrieved from the NCE Power Cab  ")
              << QStringLiteral("or SB5 System has been edited but not updated    ");
    else
        lines << QStringLiteral("Selected Macro Set retrieved from the NCE Power Pro  ")
              << QStringLiteral("Command Station has been edited but not updated    ");
    lines << QString() << QStringLiteral("Macros currently defined in the Command Station may   ")
          << QStringLiteral("differ from those displayed on the screen   ") << QString()
          << QStringLiteral("Do you wish to continue, and execute the Macros   ")
          << QStringLiteral("which are currently displayed and selected ?    ");
    return lines.join(TextFormat::CrLf);
}

MacroRunPlan plan(const MacroState &macros, const std::vector<int> &selected, const MacroRunContext &context)
{
    MacroRunPlan p;
    Planner planner(macros, p, context.usb);
    bool asked = false;
    // Asked at most once per run; false: the run ends with nothing queued.
    auto goOn = [&](bool usb) {
        if (asked)
            return true;
        asked = true;
        if (context.askEditedNotUpdated && context.askEditedNotUpdated(editedNotUpdatedText(usb)))
            return true;
        p.cancelled = true;
        // A No, or a missing callback, drops every command planned so far, including station-run
        // macros before it.
        p.commands.clear();
        return false;
    };
    auto firstEmpty = [&](int m) { return macro::isEmpty(macros.entry(m, 1).t, macros.entry(m, 1).u); };

    if (context.usb) {
        // Only set 0's marks are read, since only macros below 16 can be asked about.
        const bool read0 = bit(macros.MacroSetRead, 0);
        const bool edited0 = bit(macros.MacroSetEdited, 0);
        for (int m : selected) {
            // The station runs its own copy when it holds exactly this macro (under its own number).
            const int station = context.usbMemAccess ? macros.stationMacro(m) : -1;
            if (station >= 0) {
                // An empty macro the station would run is skipped: nothing is shown and nothing is
                // queued.
                if (firstEmpty(m))
                    continue;
                planner.displayWalk(m);
                planner.execute(station, m);
                for (int i = 0; i < 4; ++i)
                    p.commands.push_back({Kind::Queue, pause(), 0, u'-', 0, 0});
                continue;
            }
            if (m < 16 && context.usbMemAccess && read0 && edited0 && !goOn(true))
                return p;
            // Because asked is set after the first entry-by-entry macro, the question can only
            // come before that macro.
            asked = true;
            if (!planner.entries(m))
                return p;
        }
        return p;
    }

    // The serial PowerPro holds every macro under its own number; each macro is decided by the marks of its set.
    for (int m : selected) {
        // Example: macro 70 lies in set 1 (64 macros to a set), so set 1's read, edited and
        // updated bits decide how it runs.
        const int s = macro::setOf(m);
        const bool read = bit(macros.MacroSetRead, s);
        const bool edited = bit(macros.MacroSetEdited, s);
        const bool updated = bit(macros.MacroSetUpdated, s);
        // A set written to the station, or retrieved and unchanged, runs on the station under the
        // same number.
        if (updated || (read && !edited)) {
            if (!firstEmpty(m))
                planner.execute(m, m);
            continue;
        }
        // A set never retrieved goes entry by entry without asking.
        if (read && edited && !goOn(false))
            return p;
        if (!planner.entries(m))
            return p;
    }
    return p;
}

} // namespace macrorun
