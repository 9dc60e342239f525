// Block reads: backups of an area and the combined backup, the table loads (consists, macros, cab pages) and
// the turnout states, block by block on the serial PowerPro and byte by byte behind the NCE USB interface. A
// read of the setup area hands over to the setup read; a cab page read to the cab read.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class EngineFrame;
class CabReadJob;
class SetupReadJob;

class BlockReadJob : public MemoryJob, private JobContext
{
public:
    BlockReadJob(EngineFrame &frame, const JobServices &services, CabReadJob &cabRead, SetupReadJob &setupRead);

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

    CabReadJob &m_cabRead;
    SetupReadJob &m_setupRead;
    // What the request asked for.
    bool m_macroRetrieve = false; // the macro area for the route macro window's table
    int m_firstMacro = 0;         // ... whose table macro station macro 0 goes to
    bool m_setup = false;         // the setup area, handed over to the setup read
    QString m_fileName;           // the name the save box offers for a macro or hand-held backup
    // The read in flight.
    QByteArray m_raw;       // the bytes read so far, one per memory byte
    QString m_text;         // the backup text being built
    int m_group = 0;        // the part of the combined backup being read
    int m_count = 0;        // the bytes of the combined backup read so far
    int m_respCount = 0;    // the replies counted since the pointer was last set
    bool m_retried = false; // the block in hand has had its one retry
    bool m_saving = false;  // the backup waits for the user to name its file
};
