// Small helpers the jobs of the transfer engine share: opcodes as command bytes, the number forms of captions,
// log lines and backup names, and the services the engine hands each job.
#pragma once

#include "core/state/TransferWrites.h"
#include "nce/Protocol.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class EngineFrame;
class MorvaneState;
class TransferLink;
class TransferView;
class TransferItems;
class TransferCabs;

// What a job reaches besides its frame: the program's state and the services the engine was given.
struct JobServices {
    MorvaneState &g;
    TransferLink &link;
    TransferView &view;
    TransferItems &items;
    TransferCabs &cabs;
};

// What every job holds of them: its frame, the program's state with the writer of the transfer flags, the link and
// the view. The jobs take it as a base.
class JobContext
{
protected:
    JobContext(EngineFrame &frame, const JobServices &services)
        : f(frame), g(services.g), m_link(services.link), m_view(services.view)
    {
    }

    EngineFrame &f;
    MorvaneState &g;
    TransferWrites m_flags{g};
    TransferLink &m_link;
    TransferView &m_view;
};

namespace engine {

inline int op(nce::Op o) { return static_cast<int>(o); }

inline QString hexNoPad(std::uint32_t a) { return QString::number(a, 16).toUpper(); }

inline QString hex2(int b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

inline QString hex4(std::uint32_t a) { return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper(); }

// Bytes as the decoders and the backup text take them: two upper-case hex digits a byte.
inline QString hexText(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

inline QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace engine
