// A PowerPro block transfer on a real serial line while the server runs late on purpose. The line is a
// pseudo-terminal whose far end the simulated station answers on a thread of its own, so it answers while the
// server's thread is held up; the server's clock makes every look at the time come half a second after it was
// asked for, as on a machine too loaded to run the server when it wants to run. That is longer than a memory
// read's write time-out and than a memory write's reply time-out: what the station wrote back in time must still
// be taken, and the block must arrive byte for byte.
#include "ServerFixture.h"

#include "QtSerialLink.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class PtyStation
{
public:
    explicit PtyStation(SimSystemKind kind) : m_station(kind)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so that the line never hangs up between the server's opens.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios raw{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0)
            m_path.clear();
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
    }
    ~PtyStation()
    {
        stop();
        for (int fd : {m_slave, m_master})
            if (fd >= 0)
                ::close(fd);
    }

    QString path() const { return m_path; }
    // Touched by the test only while the station's thread is not running.
    SimStation &station() { return m_station; }
    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            for (const SimStation::Reply &r : m_station.feed(QByteArray(buffer, static_cast<int>(n)), lineBaud())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
                if (::write(m_master, r.bytes.constData(), static_cast<size_t>(r.bytes.size())) < 0)
                    return;
            }
        }
    }
    qint32 lineBaud() const
    {
        termios t{};
        if (::tcgetattr(m_master, &t) != 0)
            return 0;
        switch (::cfgetospeed(&t)) {
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        default:
            return 0;
        }
    }

    SimStation m_station;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int k = 0; k < size; ++k)
        b[k] = static_cast<char>(k * 37 + 11);
    return b;
}

} // namespace

using ServerLateTick = ServerFixture;

TEST_F(ServerLateTick, APowerProBlockTransferCompletesByteForByteWhileTheServerRunsLate)
{
    PtyStation pty(SimSystemKind::PowerPro);
    ASSERT_FALSE(pty.path().isEmpty());
    pty.start();

    std::atomic<bool> late{false};
    clsUSBComm::Environment env;
    env.makeLink = [&late] {
        return std::make_unique<QtSerialLink>([&late] {
            if (late)
                std::this_thread::sleep_for(500ms);
            return std::chrono::steady_clock::now();
        });
    };
    env.listPorts = [&pty] { return QStringList{pty.path()}; };
    env.pause = [](std::chrono::milliseconds) {};
    clsUSBComm server(std::move(env));
    QList<QPair<QString, quint32>> responses;
    QStringList errors;
    QObject::connect(&server, &clsUSBComm::NCEResponse,
                     [&](const QString &text, quint32 id) { responses << qMakePair(text, id); });
    QObject::connect(&server, &clsUSBComm::Error, [&](const QString &text) {
        if (!text.startsWith(QLatin1String("Done ")))
            errors << text;
    });
    server.connectPort(0);
    server.pollTimerTick();
    server.connectPort(1);
    server.pollTimerTick();
    ASSERT_TRUE(server.linkOpen());
    server.pollTimerTick();
    ASSERT_TRUE(server.responding());
    errors.clear();

    // Two blocks written into the station's memory, then read back; the second write and the second read run late.
    const quint16 at = 0xC000;
    const QByteArray block = pattern(32);
    server.setNceMemAccess(true);
    QList<quint32> ids;
    for (int k = 0; k < 2; ++k) {
        const quint16 a = at + 16 * k;
        ids << server.queueCommand(nce::commandString(
            nce::replyDescriptor(0x20, 1), QByteArray(1, char(nce::byte(nce::Op::WriteMem16))) + char(a >> 8) +
                                               char(a & 0xFF) + char(16) + block.mid(16 * k, 16)));
    }
    for (int k = 0; k < 2; ++k) {
        const quint16 a = at + 16 * k;
        ids << server.queueCommand(nce::commandString(
            nce::replyDescriptor(0x40, 16),
            {nce::byte(nce::Op::ReadMem16), static_cast<quint8>(a >> 8), static_cast<quint8>(a & 0xFF)}));
    }
    ASSERT_FALSE(ids.contains(0u));
    for (int k = 0; k < ids.size(); ++k) {
        late = k % 2 == 1;
        server.pollTimerTick();
    }
    late = false;

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(server.linkOpen() && server.responding());
    ASSERT_EQ(responses.size(), ids.size());
    QByteArray readBack;
    for (int k = 0; k < ids.size(); ++k) {
        EXPECT_EQ(responses[k].second, ids[k]);
        // Tagged and complete: the tag, then the bytes sent, expected and received, then the data.
        const QByteArray reply = QByteArray::fromHex(responses[k].first.toLatin1());
        ASSERT_GE(reply.size(), 4);
        EXPECT_EQ(quint8(reply[0]) & 0x0F, nce::kStatusTaggedComplete) << k;
        if (k < 2)
            EXPECT_EQ(quint8(reply[4]), nce::kAck) << k;
        else
            readBack += reply.mid(4, 16);
    }
    EXPECT_EQ(readBack, block);
    pty.stop();
    EXPECT_EQ(pty.station().memory().read(at, 32), block);
}

// A station whose replies come late (a simulated one on a loaded machine): within the line's allowance a reply is
// taken; without one it is a time-out, as the station's own read time-outs say.
TEST_F(ServerLateTick, AReplyLateByLessThanTheLineAllowanceIsTaken)
{
    PtyStation pty(SimSystemKind::PowerPro);
    ASSERT_FALSE(pty.path().isEmpty());
    pty.station().delayReplies(500, 2);
    pty.start();
    const QByteArray nop(1, char(nce::byte(nce::Op::Nop)));
    for (const auto &[allowance, reply] :
         {std::pair{1500ms, QByteArray(1, char(nce::kAck))}, std::pair{0ms, QByteArray()}}) {
        QtSerialLink link({}, allowance);
        ASSERT_TRUE(link.open(pty.path()));
        ASSERT_TRUE(link.setLine(9600));
        link.setTimeouts(LinkTimeouts{});
        ASSERT_TRUE(link.purge() && link.write(nop));
        EXPECT_EQ(link.read(1), reply) << allowance.count();
    }
}
