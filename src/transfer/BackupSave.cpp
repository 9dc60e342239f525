/*
 * Chooses names, line forms and status texts for backup files, and writes them. Write failures are
 * mapped to one of two user messages, and an empty string means success.
 */
#include "transfer/BackupSave.h"

#include "platform/WholeFile.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

namespace backupsave {

// The C locale keeps the three-letter month abbreviation the same whatever the user's locale is.
QString dateText() { return QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")); }

AreaBackup areaBackup(nce::MemArea area, bool usb, nce::SystemKind kind, const QString &date, const QString &chosenName)
{
    // Without USB the prefix is always PwrPro. Over USB, a kind other than PowerCab or SB5 gets
    // the DCCTwn prefix.
    const QString sys = !usb                                ? QStringLiteral("NCE-PwrPro")
                        : kind == nce::SystemKind::PowerCab ? QStringLiteral("NCE-PwrCab")
                        : kind == nce::SystemKind::SB5      ? QStringLiteral("NCE-SmBst5")
                                                            : QStringLiteral("NCE-DCCTwn");
    // Memory and System names use fixed patterns (only System's carries the system prefix). Macros
    // and every other area use the chosen name, and macros use 20-field lines only without USB.
    switch (area) {
    case nce::MemArea::Memory:
        return {QStringLiteral("NCE-Memory-Backup-") + date + QStringLiteral(".mbk"), BackupLineForm::Line16,
                QStringLiteral("Selected Data Saved to File ")};
    case nce::MemArea::System:
        return {sys + QStringLiteral("-Syst-Backup-") + date + QStringLiteral(".mbk"), BackupLineForm::System,
                QStringLiteral("System Data Saved to File ")};
    case nce::MemArea::Macros:
        return {chosenName, usb ? BackupLineForm::Line16 : BackupLineForm::Line20,
                QStringLiteral("Macro Data Saved to File ")};
    case nce::MemArea::Consists:
        return {sys + QStringLiteral("-Cnst-Backup-") + date + QStringLiteral(".mbk"), BackupLineForm::Line16,
                QStringLiteral("Consist Data Saved to File ")};
    default:
        return {chosenName, BackupLineForm::Line16, QStringLiteral("Handheld Data Saved to File ")};
    }
}

QString comboFileName(nce::SystemKind kind, const QString &date)
{
    // Every kind other than DccTwin and SB5, PowerPro included, gets the PwrCab stem.
    const QString stem = kind == nce::SystemKind::DccTwin ? QStringLiteral("NCE-DCCTwn-Combo-Backup-")
                         : kind == nce::SystemKind::SB5   ? QStringLiteral("NCE-SmBst5-Combo-Backup-")
                                                          : QStringLiteral("NCE-PwrCab-Combo-Backup-");
    return stem + date + QStringLiteral(".cbk");
}

QString comboSystemName(nce::SystemKind kind)
{
    return kind == nce::SystemKind::DccTwin ? QStringLiteral("DCC-Twin")
           : kind == nce::SystemKind::SB5   ? QStringLiteral("SmartBooster")
                                            : QStringLiteral("PowerCab");
}

namespace {

QString saveError(const WholeFileResult &w)
{
    if (w.ok())
        return {};
    // Failing to create or open the file gives the first message; any other failure gives the
    // second.
    return w.cannotCreate() ? QStringLiteral("Bad Filename or Cannot Access Selected File")
                            : QStringLiteral("Device I/O Error or Disk Full");
}

} // namespace

QString writeFile(const QString &path, const QByteArray &data) { return saveError(WholeFile::write(path, data)); }

QString writeWithRawBytes(const QString &path, const QByteArray &text, const QString &rawPath, const QByteArray &raw)
{
    // Both files go to a single writeTogether call, and any failure is reported as one message.
    return saveError(WholeFile::writeTogether({{path, text}, {rawPath, raw}}));
}

QString rawBytesPath(const QString &textPath)
{
    const QFileInfo fi(textPath);
    // The suffix is replaced with "bin": "a.mbk" becomes "a.bin", and "a" with no suffix becomes
    // "a.bin". A path already ending in ".bin" would map to itself, so ".bin" is appended instead:
    // "a.bin" becomes "a.bin.bin".
    QString bin = fi.suffix().isEmpty() ? textPath + QStringLiteral(".bin")
                                        : textPath.left(textPath.size() - fi.suffix().size()) + QStringLiteral("bin");
    if (QFileInfo(bin).absoluteFilePath() == fi.absoluteFilePath())
        bin = textPath + QStringLiteral(".bin");
    return bin;
}

} // namespace backupsave
