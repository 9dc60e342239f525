// Plugs the memory-transfer engine into the link's transfer hand-over: the link starts a transfer and sends
// its first command, then hands each reply of the transfer over with its context; the bridge takes the
// context over into the engine's state, lets the engine serve the reply, sends what the engine sends through
// the context, and ends the link's transaction once the engine has given the link back.
#pragma once

#include "link/TransferEngine.h"
#include "transfer/MemoryTransferEngine.h"
#include "transfer/TransferLink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class MorvaneState;
class Settings;
struct TransferState;
class TransferView;
class TransferItems;
class TransferCabs;

class LinkTransferBridge : public QObject, public TransferEngine {
    Q_OBJECT
public:
    LinkTransferBridge(MorvaneState& global, TransferState& state, TransferView& view, TransferItems& items,
                       TransferCabs& cabs, Settings& settings, QObject* parent = nullptr);
    ~LinkTransferBridge() override;

    void onReply(const ReplyRecord& reply, TransferContext& ctx) override;
    // The link's own deadline ran out: the engine runs the operation's failure path.
    void onTimeout(TransferContext& ctx);

    MemoryTransferEngine& engine() { return *m_engine; }

private:
    class ContextLink;
    void adopt(TransferContext& ctx);
    void after();

    MorvaneState& g;
    TransferState& s;
    Settings& m_settings;
    std::unique_ptr<ContextLink> m_link;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::unique_ptr<MemoryTransferEngine> m_engine;
    TransferContext* m_ctx = nullptr;
    QByteArray m_lastSent;
};
