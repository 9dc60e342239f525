// By-hand benchmark of the operator's program: launch to main window shown with empty settings, and the
// resident memory of the idle program. Run: build/bin/morvane_launch_bench [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

QProcessEnvironment freshUser(const QTemporaryDir &home, bool exitWhenShown)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *dir : {"config", "data", "home", "run"})
        QDir().mkpath(home.filePath(QLatin1String(dir)));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("MORVANE_KEEP_SERVERS"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (exitWhenShown)
        env.insert(QStringLiteral("MORVANE_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    return env;
}

long rssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Morvane44"));

    qint64 best = -1, total = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess p;
        p.setProcessEnvironment(freshUser(home, true));
        QElapsedTimer t;
        t.start();
        p.start(program);
        // The program prints one line once its window is shown; then it leaves through its exit path.
        p.waitForReadyRead(60000);
        const qint64 ms = t.elapsed();
        p.waitForFinished(60000);
        total += ms;
        best = best < 0 ? ms : qMin(best, ms);
    }
    std::printf("launch to main window shown, empty settings: best %lld ms, mean %lld ms (%d runs)\n",
                static_cast<long long>(best), static_cast<long long>(total / runs), runs);

    QTemporaryDir home;
    QProcess idle;
    idle.setProcessEnvironment(freshUser(home, false));
    idle.start(program);
    idle.waitForStarted();
    QThread::sleep(3);
    std::printf("idle resident memory after 3 s: %ld KiB\n", rssKiB(idle.processId()));
    idle.kill();
    idle.waitForFinished();
    return 0;
}
