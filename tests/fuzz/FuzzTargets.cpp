/*
 * Runs one file reader per function on raw fuzz bytes and returns an empty string when the reader
 * refuses the input or its promises hold, or otherwise a message naming the promise it broke. Most
 * of the checks write what was read back out and read it again, so input the reader accepts but
 * its own writer cannot reproduce is caught. The restore check tries each system in kSystems with
 * each restore kind, then the raw and cab-page readers.
 */
#include "FuzzTargets.h"

#include "aiu/AllocationFile.h"
#include "backup/RestoreFile.h"
#include "items/ItemListFile.h"
#include "items/Windows1252.h"
#include "mimic/MimicFile.h"
#include "ncedata/ConsistBackupFile.h"
#include "ncedata/MacroEntry.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroState.h"
#include "transfer/BackupText.h"

namespace fuzz {

namespace {

// These are the systems each restore check is repeated for.
constexpr nce::SystemKind kSystems[] = {nce::SystemKind::PowerPro, nce::SystemKind::PowerCab, nce::SystemKind::SB5,
                                        nce::SystemKind::DccTwin};

} // namespace

QString itemList(const QByteArray &input)
{
    // The limit is 64 items; the next check allows more only when the reader also set a warning.
    const ItemListFile::ReadResult r = ItemListFile::parse(input, 64);
    if (!r.ok())
        return {};
    if (r.items.size() > 64 && r.warning.isEmpty())
        return QStringLiteral("more items than asked for");
    QByteArray again;
    if (!ItemListFile::serialise(r.items, again))
        return {}; // a text too long for the file: the writer refuses it, as it must
    // The rewritten list must read back cleanly, with the same item count and no warning, or the
    // reader and writer disagree.
    const ItemListFile::ReadResult back = ItemListFile::parse(again, 64);
    if (!back.ok() || back.items.size() != r.items.size() || !back.warning.isEmpty())
        return QStringLiteral("a list read and written again does not read back: %1").arg(back.detail);
    return {};
}

QString mimicSet(const QByteArray &input)
{
    const MimicFile::ReadResult r = MimicFile::parse(input);
    if (!r.ok())
        return {};
    // MaxDiagrams is cast to size_t so that it compares with the vector size without a
    // signed/unsigned mismatch.
    if (r.diagrams.size() > size_t(MimicFile::MaxDiagrams))
        return QStringLiteral("more diagrams than a set holds");
    QByteArray again;
    if (!MimicFile::serialise(r.diagrams, again))
        return {};
    const MimicFile::ReadResult back = MimicFile::parse(again);
    if (!back.ok() || back.diagrams.size() != r.diagrams.size())
        return QStringLiteral("a set read and written again does not read back: %1").arg(back.detail);
    return {};
}

QString aiuAllocation(const QByteArray &input)
{
    const aiu::ParseResult r = aiu::parseAllocation(input);
    if (!r.ok())
        return {};
    // These are zero-initialised, so an address no record names stays unallocated and writes
    // nothing.
    std::array<qint16, aiu::kAddresses> allocated{};
    aiu::AllInputs inputs{};
    for (const aiu::AllocationRecord &rec : r.value->records) {
        // The address is checked before it indexes the arrays, so a bad address is reported here
        // instead of writing past their end.
        if (rec.address < 0 || rec.address >= aiu::kAddresses)
            return QStringLiteral("AIU address %1 outside the table").arg(rec.address);
        allocated[size_t(rec.address)] = 1;
        inputs[size_t(rec.address)] = rec.words;
    }
    allocated[0] = 0; // the writer never writes address 0
    // Only the success of the second parse is checked, not that its records match the first.
    const aiu::ParseResult back = aiu::parseAllocation(aiu::encodeAllocation(allocated, inputs));
    if (!back.ok())
        return QStringLiteral("an allocation read and written again does not read back");
    return {};
}

QString macroFile(const QByteArray &input)
{
    // The bytes are decoded as Windows-1252 before reading, and a null content means the reader
    // refused the file.
    const macrofile::ReadResult r = macrofile::read(Windows1252::decode(input));
    if (!r.content)
        return {};
    const macrofile::Content &c = *r.content;
    // first and last must both lie within 0..kMaxMacro, and first must not come after last.
    if (c.first < 0 || c.last > macro::kMaxMacro || c.last < c.first)
        return QStringLiteral("macros %1 to %2 outside the table").arg(c.first).arg(c.last);
    MacroState table;
    if (!macrofile::apply(table, c))
        return QStringLiteral("a file the reader took was not put into the table");
    return {};
}

QString consistBackup(const QByteArray &input)
{
    const ConsistBackupFile::Result r = ConsistBackupFile::parse(QString::fromLatin1(input));
    if (!r.loaded)
        return {};
    // The end is inclusive, so 0x5FF gives 1536 bytes from kConsistStartSerial and 0x7F gives 128
    // bytes from kUsbConsistArea; no other range may be accepted.
    const bool powerPro =
        r.loaded->start == nce::kConsistStartSerial && r.loaded->end == nce::kConsistStartSerial + 0x5FF;
    const bool small = r.loaded->start == nce::kUsbConsistArea && r.loaded->end == nce::kUsbConsistArea + 0x7F;
    if (!powerPro && !small)
        return QStringLiteral("a consist file of range %1-%2 was taken").arg(r.loaded->start).arg(r.loaded->end);
    return {};
}

QString restoreFiles(const QByteArray &input)
{
    const QString text = QString::fromLatin1(input);
    for (nce::SystemKind system : kSystems) {
        for (RestoreKind kind :
             {RestoreKind::System, RestoreKind::Consist, RestoreKind::Handheld, RestoreKind::Combo}) {
            const RestoreFile f = backup::checkRestoreFile(kind, text, system);
            if (!f.ok())
                continue;
            if (f.end < f.start)
                return QStringLiteral("a restore runs backwards");
            // Handheld is the only kind left for the last branch, so it maps to Cabs.
            const nce::MemArea area = kind == RestoreKind::Combo     ? nce::MemArea::Combined
                                      : kind == RestoreKind::System  ? nce::MemArea::System
                                      : kind == RestoreKind::Consist ? nce::MemArea::Consists
                                                                     : nce::MemArea::Cabs;
            const RestoreCheck c = backup::checkRestore(f.text, area, system, f.start, f.end);
            if (c.ok() && c.bytes.isEmpty())
                return QStringLiteral("a restore was passed with no bytes to write");
        }
        for (nce::MemArea area : {nce::MemArea::Consists, nce::MemArea::Macros}) {
            // This fixed inclusive range of 128 bytes is tried against the text whatever kind of
            // file it is.
            const RestoreCheck c = backup::checkRestore(text, area, system, 0x0D00, 0x0D7F);
            if (c.ok() && c.bytes.isEmpty())
                return QStringLiteral("a restore was passed with no bytes to write");
        }
    }
    const RestoreFile raw = backup::rawRestoreRange(text);
    // The result of this call and of the cabPage calls below is discarded; only the reading itself
    // is exercised.
    if (raw.ok())
        backup::rawRestoreFrom(text, raw.start + 16);
    for (std::uint32_t page : {0x0000u, 0x0200u, 0xF500u})
        backup::cabPage(text, page);
    return {};
}

} // namespace fuzz
