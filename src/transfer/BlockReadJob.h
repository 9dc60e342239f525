// Block reads: backups of an area and the combined backup, the table loads (consists, macros, cab pages) and
// the turnout states, block by block on the serial PowerPro and byte by byte behind the NCE USB interface. A
// read of the setup area hands over to the setup read; a cab page read to the cab read.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
class CabReadJob;
class SetupReadJob;
struct TransferState;

class BlockReadJob : public MemoryJob
{
public:
    BlockReadJob(EngineFrame &frame, const JobServices &services, TransferState &state, CabReadJob &cabRead,
                 SetupReadJob &setupRead);

    void startMemoryRead(const ReadRequest &request);
    bool running() const override;
    void step() override;

private:
    void serialBlockStep();
    void usbBlockStep();
    void turnoutStep();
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
    TransferLink &m_link;
    TransferView &m_view;
    CabReadJob &m_cabRead;
    SetupReadJob &m_setupRead;
    bool m_saving = false; // the backup waits for the user to name its file
};
