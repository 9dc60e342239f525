#include "items/ItemListProperties.h"

#include "items/ItemListState.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

QString dateText(const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("Not Available");
    const QLocale locale;
    if (t.time() == QTime(0, 0))
        return locale.toString(t.date(), QLocale::ShortFormat);
    return locale.toString(t, QLocale::ShortFormat);
}

} // namespace

QString ItemListProperties::shortName(const QString &name)
{
    return name.size() > 44 ? name.left(19) + QStringLiteral("....") + name.right(22) : name;
}

QString ItemListProperties::shortFolder(const QString &folder)
{
    return folder.size() > 36 ? folder.left(15) + QStringLiteral("....") + folder.right(18) : folder;
}

ItemListProperties ItemListProperties::of(const ItemListState &state)
{
    ItemListProperties p;
    const QString &path = state.sItemListFile;
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString name = cut < 0 ? path : path.mid(cut + 1);
    const QString folder = cut < 0 ? QString() : cut == 0 ? QStringLiteral("/") : path.left(cut);
    p.name = shortName(name);
    p.location = shortFolder(folder);
    p.origItems = QString::number(state.iOrigItemCount);
    p.currItems = QString::number(state.iShownItems);
    p.windowsFormat = state.bWindowsFormat;
    p.formatText = state.bWindowsFormat ? QStringLiteral("Windows Format") : QStringLiteral("Atari Format");

    // A list that was never saved, or whose file has gone, has no size, dates or attributes to show.
    const QFileInfo info(path);
    p.fileFound = !path.isEmpty() && info.exists();
    if (p.fileFound) {
        p.size = QStringLiteral("%1 bytes").arg(info.size());
        p.created = dateText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime());
        p.modified = dateText(info.lastModified());
        const QFileDevice::Permissions perms = info.permissions();
        p.readOnly = !(perms & QFileDevice::WriteOwner);
        p.hidden = info.isHidden();
        p.executable = perms & QFileDevice::ExeOwner;
        const QFileDevice::Permission bits[] = {QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
                                                QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
                                                QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
        for (int i = 0; i < 9; ++i)
            p.permissions += (perms & bits[i]) ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
        p.owner = info.owner();
    } else {
        const QString none = QStringLiteral("Not Available");
        p.size = QStringLiteral("File Not Found");
        p.created = p.modified = p.permissions = p.owner = none;
    }
    return p;
}
