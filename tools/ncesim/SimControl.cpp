#include "SimControl.h"

#include "SimStation.h"

namespace {

bool parseInt(const QString &text, int base, int min, int max, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, base);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

QByteArray parseHex(const QStringList &parts, bool *ok)
{
    const QString joined = parts.join(QString());
    *ok = joined.size() % 2 == 0;
    for (QChar c : joined)
        *ok = *ok && QStringLiteral("0123456789abcdefABCDEF").contains(c);
    return *ok ? QByteArray::fromHex(joined.toLatin1()) : QByteArray();
}

} // namespace

SimControl::SimControl(SimStation &station, std::function<QString()> path, std::function<void(int)> hangUp)
    : m_station(station), m_path(std::move(path)), m_hangUp(std::move(hangUp))
{
}

QString SimControl::help()
{
    return QStringLiteral(
        "path                     the pseudo-terminal's device path\n"
        "log                      every command received, one '> HEX' line each\n"
        "clearlog                 forget the commands received so far\n"
        "dump ADDR LEN            memory bytes as hex (ADDR hex, LEN decimal up to 4096)\n"
        "poke ADDR HEX...         write bytes into memory (ADDR hex)\n"
        "cab N HEX...             write bytes into cab N's page at its parameter block (offset 0x20)\n"
        "aiu N WORD               set AIU N's input word (WORD hex)\n"
        "cv N VALUE               set CV N of the decoder on the programming track (N 1281-4608: CV N - 1024 x p\n"
        "                         of NMRA index page p, reached with CV31 = 16 and CV32 = p)\n"
        "cvget N                  read CV N\n"
        "decoder on|off           a decoder is or is not on the programming track\n"
        "state                    power, programming track, emergency stops, baud, version, resets\n"
        "baud N                   the station's own rate (9600, 19200, 38400)\n"
        "version A.B.C            the version the station reports\n"
        "drop N                   send no reply to the next N commands\n"
        "garble N                 corrupt the first byte of the next N replies\n"
        "garble-at ADDR [N]       corrupt the first byte of the next N (1) replies that read memory from ADDR (hex)\n"
        "garble-cv CV [N]         corrupt the value of the next N (1) replies that read CV CV on the programming "
        "track\n"
        "truncate N               cut the last byte off the next N replies\n"
        "delay MS N               hold the next N replies back for MS milliseconds\n"
        "delay-on MS HEX...       hold back for MS milliseconds the reply to the next command that begins with\n"
        "                         these bytes\n"
        "mute on|off              answer nothing at all\n"
        "hangup MS                close the line and remove the link; a new line comes up after MS milliseconds\n"
        "                         (while the line is down: only sets when it comes up)\n"
        "quit                     end the simulator\n");
}

QStringList SimControl::execute(const QString &line)
{
    const QStringList parts = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString cmd = parts[0].toLower();
    const QStringList args = parts.mid(1);
    const QString bad = QStringLiteral("error: bad arguments; see help");
    QStringList out;
    int a = 0, b = 0;

    if (cmd == QLatin1String("help")) {
        out = help().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else if (cmd == QLatin1String("path")) {
        out << m_path();
    } else if (cmd == QLatin1String("log")) {
        for (const QByteArray &c : m_station.log())
            out << QStringLiteral("> ") + QString::fromLatin1(c.toHex(' ').toUpper());
    } else if (cmd == QLatin1String("clearlog")) {
        m_station.clearLog();
    } else if (cmd == QLatin1String("dump")) {
        if (args.size() != 2 || !parseInt(args[0], 16, 0, 0xFFFF, &a) || !parseInt(args[1], 10, 1, 4096, &b))
            return {bad};
        out << QString::fromLatin1(m_station.memory().read(static_cast<quint16>(a), b).toHex().toUpper());
    } else if (cmd == QLatin1String("poke") || cmd == QLatin1String("cab")) {
        bool ok = false;
        if (args.size() < 2)
            return {bad};
        const QByteArray bytes = parseHex(args.mid(1), &ok);
        if (cmd == QLatin1String("poke")) {
            if (!parseInt(args[0], 16, 0, 0xFFFF, &a) || !ok)
                return {bad};
        } else {
            if (!parseInt(args[0], 10, 0, 63, &b) || !ok)
                return {bad};
            a = m_station.memory().cabPage(b) + 0x20;
        }
        m_station.memory().write(static_cast<quint16>(a), bytes);
    } else if (cmd == QLatin1String("aiu")) {
        if (args.size() != 2 || !parseInt(args[0], 10, 0, 63, &a) || !parseInt(args[1], 16, 0, 0xFFFF, &b))
            return {bad};
        m_station.setAiu(a, static_cast<quint16>(b));
    } else if (cmd == QLatin1String("cv")) {
        if (args.size() != 2 || !parseInt(args[0], 10, 1, 4608, &a) || !parseInt(args[1], 10, 0, 255, &b))
            return {bad};
        m_station.setCv(a, static_cast<quint8>(b));
    } else if (cmd == QLatin1String("cvget")) {
        if (args.size() != 1 || !parseInt(args[0], 10, 1, 4608, &a))
            return {bad};
        out << QString::number(m_station.cv(a));
    } else if (cmd == QLatin1String("decoder")) {
        if (args.size() != 1 || (args[0] != QLatin1String("on") && args[0] != QLatin1String("off")))
            return {bad};
        m_station.setDecoderPresent(args[0] == QLatin1String("on"));
    } else if (cmd == QLatin1String("state")) {
        const auto v = m_station.version();
        out << QStringLiteral("power %1").arg(m_station.trackPower() ? QStringLiteral("on") : QStringLiteral("off"))
            << QStringLiteral("progtrack %1").arg(m_station.progTrack() ? QStringLiteral("on") : QStringLiteral("off"))
            << QStringLiteral("estops %1").arg(m_station.emergencyStops())
            << QStringLiteral("baud %1").arg(m_station.baud())
            << QStringLiteral("version %1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2])
            << QStringLiteral("resets soft %1 hard %2").arg(m_station.softResets()).arg(m_station.hardResets());
    } else if (cmd == QLatin1String("baud")) {
        if (args.size() != 1 || !parseInt(args[0], 10, 1200, 115200, &a))
            return {bad};
        m_station.setBaud(a);
    } else if (cmd == QLatin1String("version")) {
        const QStringList v = args.value(0).split(QLatin1Char('.'));
        int x = 0, y = 0, z = 0;
        if (args.size() != 1 || v.size() != 3 || !parseInt(v[0], 10, 0, 255, &x) || !parseInt(v[1], 10, 0, 255, &y) ||
            !parseInt(v[2], 10, 0, 255, &z))
            return {bad};
        m_station.setVersion(static_cast<quint8>(x), static_cast<quint8>(y), static_cast<quint8>(z));
    } else if (cmd == QLatin1String("drop") || cmd == QLatin1String("garble") || cmd == QLatin1String("truncate")) {
        if (args.size() != 1 || !parseInt(args[0], 10, 0, 1000000, &a))
            return {bad};
        if (cmd == QLatin1String("drop"))
            m_station.dropReplies(a);
        else if (cmd == QLatin1String("garble"))
            m_station.garbleReplies(a);
        else
            m_station.truncateReplies(a);
    } else if (cmd == QLatin1String("garble-at") || cmd == QLatin1String("garble-cv")) {
        const bool at = cmd == QLatin1String("garble-at");
        if (args.isEmpty() || args.size() > 2 || !parseInt(args[0], at ? 16 : 10, at ? 0 : 1, at ? 0xFFFF : 1024, &a) ||
            (args.size() == 2 && !parseInt(args[1], 10, 0, 1000000, &b)))
            return {bad};
        const int count = args.size() == 2 ? b : 1;
        if (at)
            m_station.garbleReadsAt(static_cast<std::uint16_t>(a), count);
        else
            m_station.garbleCvReads(a, count);
    } else if (cmd == QLatin1String("delay")) {
        if (args.size() != 2 || !parseInt(args[0], 10, 0, 600000, &a) || !parseInt(args[1], 10, 0, 1000000, &b))
            return {bad};
        m_station.delayReplies(a, b);
    } else if (cmd == QLatin1String("delay-on")) {
        bool ok = false;
        if (args.size() < 2 || !parseInt(args[0], 10, 0, 600000, &a))
            return {bad};
        const QByteArray prefix = parseHex(args.mid(1), &ok);
        if (!ok || prefix.isEmpty())
            return {bad};
        m_station.delayReplyTo(prefix, a);
    } else if (cmd == QLatin1String("mute")) {
        if (args.size() != 1 || (args[0] != QLatin1String("on") && args[0] != QLatin1String("off")))
            return {bad};
        m_station.setMute(args[0] == QLatin1String("on"));
    } else if (cmd == QLatin1String("hangup")) {
        if (args.size() != 1 || !parseInt(args[0], 10, 0, 600000, &a))
            return {bad};
        m_hangUp(a);
    } else {
        return {QStringLiteral("error: unknown command %1; see help").arg(cmd)};
    }
    out << QStringLiteral("ok");
    return out;
}
