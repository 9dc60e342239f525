#include "core/Startup.h"

#include "platform/InstanceSlots.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>

const QString Startup::kTitleStart = QStringLiteral(" Morvane -");
const QStringList Startup::kDemoFiles = {
    QStringLiteral("MV-Tutorial-Demo-44.itl"), QStringLiteral("RouteList-000-063-Demo-44.rbk"),
    QStringLiteral("VudoVizid-MimicList-Demo-44.lmd"), QStringLiteral("AIU-Allocation-Demo-44.abk")};
const std::array<int, 10> Startup::kDefaultColWidths = {3900, 900, 660, 840, 840, 960, 600, 840, 360, 1020};

namespace {
const QString kStart = QStringLiteral("Start");
const QString kMain = QStringLiteral("Main");
const QString kList = QStringLiteral("List");
} // namespace

QString Startup::refusedTitle() { return QStringLiteral("Morvane - Instance Limit Reached"); }

QString Startup::refusedMessage()
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral(" Two Instances of Morvane already Started !     ") + crlf + crlf +
           QStringLiteral(" BOTH instances of Morvane already opened       ") + crlf +
           QStringLiteral(" must be closed before any other instance is    ") + crlf +
           QStringLiteral(" allowed to run and connect to an NCE system    ");
}

Startup::Admission Startup::admit(Settings &settings, InstanceSlots &instanceSlots, qint64 handle)
{
    settings.SaveSetting(kMain, QStringLiteral("Command"), QStringLiteral("None"));
    settings.Sync();
    const InstanceSlots::Claim claim = instanceSlots.claim();
    Admission a;
    if (claim.instanceCount == 1) {
        settings.SaveSetting(kStart, QStringLiteral("InstLock"), QStringLiteral("0"));
        settings.SaveSetting(kStart, QStringLiteral("InstHandle1"), QString::number(handle));
        settings.SaveSetting(kStart, QStringLiteral("InstHandle2"), QStringLiteral("0"));
        settings.SaveSetting(kStart, QStringLiteral("Instances"), QStringLiteral("1"));
        a.iInstanceNo = 1;
        a.first = true;
    }
    const int lock = settings.GetInt(kStart, QStringLiteral("InstLock"), 0);
    if (claim.instanceCount == 2 && lock == 0) {
        settings.SaveSetting(kStart, QStringLiteral("InstLock"), QStringLiteral("1"));
        // The log file and handle key follow the slot held, so two running instances never share a log.
        a.iInstanceNo = claim.slot;
        settings.SaveSetting(kStart, QStringLiteral("InstHandle%1").arg(claim.slot), QString::number(handle));
        settings.SaveSetting(kStart, QStringLiteral("Instances"), QStringLiteral("2"));
    }
    if (claim.instanceCount >= 3 || lock == 1) {
        settings.SaveSetting(kStart, QStringLiteral("InstLock"), QStringLiteral("1"));
        instanceSlots.release();
        a = Admission{};
        a.refused = true;
    }
    settings.Sync();
    return a;
}

void Startup::releaseInstance(Settings &settings, int instanceNo)
{
    settings.Sync();
    // A count that is not a number is taken as this instance alone.
    const int remaining = qMax(0, settings.GetInt(kStart, QStringLiteral("Instances"), 1) - 1);
    settings.SaveSetting(kStart, QStringLiteral("Instances"), QString::number(remaining));
    if (remaining == 0)
        settings.SaveSetting(kStart, QStringLiteral("InstLock"), QStringLiteral("0"));
    settings.SaveSetting(kStart, instanceNo == 1 ? QStringLiteral("InstHandle1") : QStringLiteral("InstHandle2"),
                         QStringLiteral("0"));
    settings.Sync();
}

Startup::Folders Startup::prepareItemListDir(const QString &documentsDir, const QStringList &exampleDirs)
{
    Folders f;
    f.itemListDir = QDir(documentsDir).filePath(QStringLiteral("Morvane Item Lists"));
    if (!QDir().mkpath(f.itemListDir)) {
        f.problems << f.itemListDir;
        return f;
    }
    for (const QString &name : kDemoFiles) {
        const QString target = QDir(f.itemListDir).filePath(name);
        if (QFile::exists(target))
            continue;
        QString source;
        for (const QString &dir : exampleDirs) {
            if (QFile::exists(QDir(dir).filePath(name))) {
                source = QDir(dir).filePath(name);
                break;
            }
        }
        if (source.isEmpty() || !QFile::copy(source, target))
            f.problems << name;
        else
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return f;
}

QStringList Startup::Values::recentFiles() const
{
    QStringList list;
    for (auto it = mru.crbegin(); it != mru.crend() && list.size() < 8; ++it)
        if (!list.contains(*it, Qt::CaseInsensitive))
            list << *it;
    return list;
}

int Startup::Values::listWidthTwips() const
{
    int sum = 0;
    for (int w : ColWidth)
        sum += w;
    return sum + 480;
}

Startup::Values Startup::readSettings(Settings &s, const QString &itemListDir)
{
    Values v;
    v.InstLock = s.GetInt(kStart, QStringLiteral("InstLock"), 0);
    v.LastListDir = s.GetSetting(kMain, QStringLiteral("LastListDir"), itemListDir);
    v.AutoLoadItemList = s.GetInt(kMain, QStringLiteral("AutoLoadItemList"), 0) == 1;
    v.mimicsCascade =
        s.GetSetting(kStart, QStringLiteral("ShowMimics"), QStringLiteral("Cascade")) == QLatin1String("Cascade");
    v.AutoLoadMimics = s.GetInt(kMain, QStringLiteral("AutoLoadMimics"), 0) == 1;
    v.ComboLoadAuto = s.GetInt(kMain, QStringLiteral("ComboLoadAuto"), 0) == 1;
    v.LastCabAlloc = s.GetInt(kList, QStringLiteral("LastCabAlloc"), 2);
    v.LastAIUAlloc = s.GetInt(kMain, QStringLiteral("LastAIUAlloc"), 0);
    v.AIULoadAuto = s.GetInt(kMain, QStringLiteral("AIULoadAuto"), 0) == 1;
    for (int i = 0; i < 10; ++i)
        v.ColWidth[static_cast<size_t>(i)] =
            s.GetInt(kList, QStringLiteral("ColWidth%1").arg(i + 1), kDefaultColWidths[static_cast<size_t>(i)]);
    v.WindowState = s.GetInt(kMain, QStringLiteral("WindowState"), 0);
    if (v.WindowState != 2) {
        v.Left = s.GetInt(kMain, QStringLiteral("Left"), 300);
        v.Top = s.GetInt(kMain, QStringLiteral("Top"), 150);
        v.Width = s.GetInt(kMain, QStringLiteral("Width"), 11400);
        v.Height = s.GetInt(kMain, QStringLiteral("Height"), 8940);
    }
    if (s.GetInt(kList, QStringLiteral("AutoDef"), 0) == 0) {
        s.SaveSetting(kList, QStringLiteral("AutoDef"), QStringLiteral("1"));
        s.SaveSetting(kList, QStringLiteral("CabStatusAuto"), QStringLiteral("0"));
    }
    v.CabStatusAuto = s.GetInt(kList, QStringLiteral("CabStatusAuto"), 0) == 1;
    v.ViewType = s.GetInt(kList, QStringLiteral("ViewType"), 3);
    v.SortKey = s.GetInt(kList, QStringLiteral("SortKey"), 0);
    v.SortOrder = s.GetInt(kList, QStringLiteral("SortOrder"), 0);
    v.Sorted = s.GetInt(kList, QStringLiteral("Sorted"), 0) != 0;
    v.NoShow = s.GetInt(kStart, QStringLiteral("NoShow"), 0) != 0;
    for (int i = 0;; ++i) {
        const QString entry = s.GetSetting(QStringLiteral("MRUFiles"), QString::number(i));
        if (entry.isEmpty())
            break;
        v.mru << entry;
    }
    v.LastListFile = s.GetSetting(kMain, QStringLiteral("LastListFile"), QString());
    return v;
}

QString Startup::itemListArgument(const QString &argument)
{
    QString name = argument.trimmed();
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    if (name.endsWith(QLatin1String(".itl")) || name.endsWith(QLatin1String(".ita")))
        return name;
    return {};
}

Startup::StartList Startup::chooseStartList(const QStringList &arguments, bool autoLoadList,
                                            const QString &lastListFile, const QString &itemListDir)
{
    StartList s;
    const QString commandLine = arguments.join(QLatin1Char(' ')).trimmed();
    if (!commandLine.isEmpty()) {
        s.path = itemListArgument(commandLine);
        return s;
    }
    if (!autoLoadList)
        return s;
    if (!lastListFile.isEmpty()) {
        s.path = itemListArgument(lastListFile);
        return s;
    }
    s.path = QDir(itemListDir).filePath(QStringLiteral("MV-Tutorial-Demo-44.itl"));
    s.fromDemo = true;
    return s;
}
