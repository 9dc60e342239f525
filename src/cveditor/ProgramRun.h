// The programming run of a CV editor: walks the editor's CV grids in CV order over the chosen range, takes the
// cells its scope accepts, and writes each CV to the decoder, one command at a time, on the programming track
// (paged, direct, register or address mode, inside the track's entry and leave) or on the main track
// (operations mode, Light-It commands). A cell is coloured programmed only once the station acknowledged its
// write; a write that fails keeps its cell's marks, carries the failed mark and stops the run. Every ending
// (completed, failed, cancelled, lost link) gives the programming track and the link back.
#pragma once

#include "cveditor/ProgTrack.h"
#include "cveditor/IndexPage.h"
#include "cveditor/ProgramCommands.h"
#include "platform/MessageService.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <set>
#include <utility>

class CvCatalogue;
class CvEditSession;
class LinkScheduler;
class Settings;

// The Program dialog's options and their settings (section Program, keys Main, Range, Scope, Mode; section
// Accessory, key Scope).
struct ProgramOptions {
    bool main = false; // "Program on  Main Track"
    int mode = 0;      // 0 paged, 1 direct, 2 register, 3 address
    int range = 0;     // 0 current view, 1 all CV blocks
    int scope = 0;     // 0 all CVs, 1 selected, 2 changed
    int accScope = 0;  // 0 output address, 1 NCE additional CVs

    static ProgramOptions load(const Settings &settings);
    void save(Settings &settings) const;
};

// The pauses of a run: the first main-track step after Confirm, the decoder's power-up after entering the
// programming track, and the run's tick: on the programming track one command goes out per tick and an answer
// is taken at the first tick after it came; on the main track the spacing of commands and of an accessory's
// two packets.
struct ProgramPacing {
    std::chrono::milliseconds mainFirst{200};
    std::chrono::milliseconds enterSerial{1500};
    std::chrono::milliseconds enterUsb{4000};
    std::chrono::milliseconds interval{1000};
};

class ProgramRun : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { None, Completed, Failed, Cancelled, NoCVs, NoConnection, TrackInUse, NotGranted };
    enum class Start { Confirm, NextCV, Continue };

    ProgramRun(CvEditSession &session, ProgTrack &track, LinkScheduler &scheduler,
               ProgramPacing pacing = ProgramPacing(), QObject *parent = nullptr);
    ~ProgramRun() override;

    ProgramOptions options;
    bool progAccsy = false;   // opened by the accessory pages' programming button
    bool lightItProg = false; // ... for an NCE Light-It
    bool showAcsyCVs = false;
    // The question before the locomotive's active address is changed on the main track (6 Yes, 7 No).
    std::function<Msg::Answer(const QString &text, Msg::Style style, const QString &title)> ask;

    // The editor's index-page selection (shared with its read/verify run) and the catalogue that gives QSI
    // decoders' index addresses; without them a run stops before the index pages.
    void setIndexPages(indexpage::Selector *selector, const CvCatalogue *catalogue)
    {
        m_selector = selector;
        m_catalogue = catalogue;
    }

    // The grid the editor shows; the walk moves it.
    void setCurrentGrid(int grid) { m_grid = grid; }
    int currentGrid() const { return m_grid; }

    void confirm(Start how);
    // Cancel while a run goes: the command being sent completes, then the run stops and leaves the track.
    void cancel();
    // The run holds (or is asking for) the link.
    bool active() const { return m_phase != Phase::Idle; }
    Outcome outcome() const { return m_outcome; }
    QString resultText() const;
    int holderSeen() const { return m_holderSeen; }
    // CVs the station acknowledged since the dialog opened, and those the walk has found so far in this run.
    int programmedCount() const { return m_programmed; }
    int stepCount() const { return m_steps; }
    // Cells whose write failed, as (grid, position); cleared when a new run is confirmed.
    const std::set<std::pair<int, int>> &failedCells() const { return m_failed; }
    void resetDialog()
    {
        m_programmed = 0;
        m_failed.clear();
    }

    // The range and the search of the next CV (exposed for the tests of the walk).
    void computeRange();
    bool nextRunCV();
    int cursor() const { return m_curr; }
    int endCV() const { return m_end; }
    int cellPos() const { return m_k; }
    // The decoder's CV number and the working copy's value of the cursor's CV.
    int decoderCV() const;
    quint8 cursorValue() const;

    static QString outcomeText(Outcome o, int holder = 0);

signals:
    void viewMoved(int grid);
    void cellsChanged();
    void stepped();
    void ended(ProgramRun::Outcome outcome);

private:
    enum class Phase { Idle, WaitGrant, Entering, Writing, MainPause, Leaving };

    int itemNumber() const;
    bool isAccessory() const;
    void refuse(Outcome o);
    void granted(bool ok);
    void afterEntry();
    void sendProgTrackCV();
    void onCvReply(const ProgReply &r);
    void afterCV();
    bool indexCV() const;
    void sendIndexStep(bool ack);
    void onIndexReply(const ProgReply &r);
    void indexNext();
    void clearPageSelectionCells();
    void mainNext();
    void mainStep();
    void mainSecondPacket();
    void mainPair();
    void leave(Outcome o);
    void finish(Outcome o);
    // A step's first check: the run ends as failed once the link has gone, and by `endCancelled` once the user has
    // cancelled; true when it goes on.
    bool goesOn(void (ProgramRun::*endCancelled)(Outcome));
    void markInProgress();
    // The CV the command being sent writes, remembered for the track address once the decoder has taken it.
    void noteOnSuccess(int cv, quint8 value)
    {
        m_noteCV = cv;
        m_noteValue = value;
    }
    void later(std::chrono::milliseconds delay, void (ProgramRun::*step)());
    // On the programming track the answer to a command is held until the run's next tick.
    ProgTrack::ReplyFn onTick(ProgTrack::ReplyFn fn);
    void tick();
    bool stillConnected() const;

    CvEditSession &m_s;
    ProgTrack &m_track;
    LinkScheduler &m_sched;
    ProgramPacing m_pacing;
    indexpage::Sequence m_seq;
    indexpage::Selector *m_selector = nullptr;
    const CvCatalogue *m_catalogue = nullptr;
    bool m_indexLast = false;
    bool m_wasIndex = false;
    bool m_pendingAck = false;
    int m_qsiTarget = 0;

    Phase m_phase = Phase::Idle;
    Outcome m_outcome = Outcome::None;
    bool m_cancel = false;
    bool m_enterPending = false;
    bool m_pageRegPending = false;
    bool m_first = false;
    int m_grid = 0;
    int m_curr = 0;
    int m_end = 0;
    int m_k = 0;
    int m_sentGrid = 0, m_sentK = 0;
    quint32 m_colourBefore = 0;
    int m_extraGrid = -1, m_extraK = 0; // a second cell the command covers (an accessory's CV9, the Light-It's CV144)
    int m_addrPairStep = 0;
    int m_holderSeen = 0;
    int m_programmed = 0;
    int m_steps = 0;
    int m_timerToken = 0;
    std::function<void()> m_held; // an answer that came between two ticks
    QByteArray m_secondPacket;
    int m_noteCV = 0;
    quint8 m_noteValue = 0;
    std::set<std::pair<int, int>> m_failed;
};
