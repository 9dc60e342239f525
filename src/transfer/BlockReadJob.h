// Block reads: backups of an area and the combined backup, the table loads (consists, macros, cab pages) and
// the turnout states, block by block on the serial PowerPro and byte by byte behind the NCE USB interface. A
// read of the setup area hands over to the setup read; a cab page read to the cab read.
#pragma once

#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
class CabReadJob;
class SetupReadJob;
class MorvaneState;
struct TransferState;

class BlockReadJob
{
public:
    BlockReadJob(EngineFrame &frame, CabReadJob &cabRead, SetupReadJob &setupRead);

    void startMemoryRead(const ReadRequest &request);
    void serialBlockStep();
    void usbBlockStep();
    void turnoutStep();

private:
    void blockProgress(std::uint32_t a);
    void blockBad();
    void blockGiveUp();
    void areaComplete();
    void endOfArea();
    void consistLoad();
    void macroFill();
    void backupSave();
    void finishBackup();
    void comboStep(std::uint32_t a);
    void comboMove(std::uint32_t a, int group, int respCount = 0);
    void comboSave();
    QString comboName(const QString &serialPart) const;
    // Saving a backup (the file names and writing live in BackupSave)
    void showSaveError(const QString &error);

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    CabReadJob &m_cabRead;
    SetupReadJob &m_setupRead;
};
