// A context-passing form of the hand-over to the memory-transfer engines: whoever starts a transfer takes
// exclusive access and sends the first block, then passes every reply with the transfer's context to the
// engine, which sends the next block or ends the transaction. The link controller itself hands over through
// MemoryTransfers; this form is what the transfer side's bridge implements.
#pragma once

#include "link/ReplyRecord.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct LinkState;

struct TransferContext {
    // Set by the caller of a transfer start.
    quint32 startAddr = 0;
    quint32 endAddr = 0;
    int memArea = 0;             // 0 free range, 1 system, 2 macros, 3 consists, 4 cabs, 5 combined
    bool goBackup = false, goView = false, goTurns = false;
    bool turnOnly = false;
    bool retry = false;
    QString restoreText;         // cab memory write: the page's restore text
    bool cabAlloc = false;
    int cabWriteNo = 0;

    // Kept while the transfer runs.
    bool backup = false, view = false, turns = false;
    bool cabMem = false;
    QByteArray cabImage;         // cab memory write image (136 or 140 bytes)
    int memGroup = 0;
    quint8 seqBase = 0x20;
    quint8 memResp = 0;
    quint8 expectTag = 0;
    quint8 addrHi = 0, addrLo = 0;
    int respCount = 0, respBytes = 0;
    QString backupText;
    QString rawResp;
    QByteArray lastCommand;

    // The link's state at the start: which engine, which system.
    bool usbMemAccess = false;
    bool nceUsb = false;
    int systemType = 0;

    // Scan batches that the link tick started are carried on by the engines too; they read and write the
    // scan state of the link.
    bool scanBatch = false;
    LinkState *link = nullptr;

    // Sends the next command of the transfer and records its id so that its reply comes back to the engine.
    std::function<void(const QByteArray &)> send;
    // Ends the transaction (or the scan batch): the server's memory access and the polls are given back.
    std::function<void()> end;
    // Ends it with an error that the user is shown ("Data Transfer Error").
    std::function<void(const QString &)> fail;
};

class TransferEngine
{
public:
    virtual ~TransferEngine() = default;
    virtual void onReply(const ReplyRecord &reply, TransferContext &ctx) = 0;
};
