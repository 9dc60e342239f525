// The read/verify run of a CV editor: reads the decoder on the programming track one CV per answer, compares
// each value with the working copy, stores what differs and marks every cell with its outcome, then leaves
// the programming track. Each answer is matched to the command that asked for it; every wait ends, by the
// answer or by its deadline, and every ending gives the track and the link back. No window: the dialog
// shows what the run reports.
#pragma once

#include "cveditor/IndexPage.h"
#include "transfer/ReadAgreement.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <utility>

class CvCatalogue;
class CvEditSession;
class ProgTrack;

// The pauses of a read/verify run: the decoder's power-up after entering the programming track (serial station,
// NCE USB interface), between leaving and entering the track again on a serial station, and the run's tick: one
// command goes out per tick, and an answer is taken at the first tick after it came.
struct VerifyPacing {
    std::chrono::milliseconds powerUpSerial{1500};
    std::chrono::milliseconds powerUpUsb{4000};
    std::chrono::milliseconds reentry{2000};
    std::chrono::milliseconds interval{1000};
};

class VerifyRun : public QObject
{
    Q_OBJECT
public:
    // The judged answer to one command.
    struct Reply {
        bool ack = false;
        bool fail = false; // not acknowledged, or tagged for another command
        quint8 value = 0;
        bool timedOut = false; // no answer in time, or the link went away meanwhile
    };
    using ReplyFn = std::function<void(const Reply &)>;

    // The programming track as a run uses it: taken for the run (with the link, its polls and the main
    // menus), one command at a time with its answer, given back at the end.
    struct Track {
        std::function<int(int itemNumber, std::function<void(bool granted)> granted)> begin; // 0, or the holder
        std::function<bool(const QByteArray &command, ReplyFn onReply)> send;                // false: refused
        std::function<void(int itemNumber)> end;
        // Runs `fn` once after `delay` (the run's pauses).
        std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)> after;
        bool usb = false;

        // The program's one programming track, shared with the program runs of every editor.
        static Track over(ProgTrack &track);
    };

    struct Options {
        int mode = 0;  // 0 paged, 1 direct, 2 register, 3 address
        int range = 0; // 0 current view, 1 all CV blocks
        int scope = 0; // 0 all CVs, 1 selected
        // Each CV is read until two reads agree (up to five reads): a reply carries no checksum, so a value
        // garbled on the line is only caught by reading it again. The editor sets it from the user's setting,
        // which is on unless turned off for speed.
        bool readTwice = false;
    };

    enum class Outcome { Started, NotConnected, NoCVs, TrackInUse, LinkRefused };
    enum class State { Idle, Running, Cancelling, Leaving, Ended };

    VerifyRun(CvEditSession &session, indexpage::Selector &selector, const CvCatalogue &catalogue,
              VerifyPacing pacing = VerifyPacing(), QObject *parent = nullptr);
    ~VerifyRun() override;

    // Confirm (fresh: the range is set up from the grid shown) or Continue (from the CV after the cursor).
    // Anything but Started leaves nothing taken; `trackHolder` is then the item holding the track.
    Outcome start(Track track, const Options &options, int itemNumber, int shownGrid, bool fresh, bool connected);
    // Cancel: the run ends at the answer to the command in progress.
    void cancel();

    State state() const { return m_state; }
    bool active() const
    {
        return m_state == State::Running || m_state == State::Cancelling || m_state == State::Leaving;
    }
    int trackHolder() const { return m_holder; }
    int currentGrid() const { return m_grid; }
    int currentCV() const { return m_cur; }
    int endCV() const { return m_end; }
    QString result() const { return m_result; }
    bool good() const { return m_good; }
    // Cells whose read failed: shown struck through until a dialog next opens.
    bool struck(int grid, int k) const { return m_struck.count({grid, k}) != 0; }
    void clearStruck() { m_struck.clear(); }
    int commandsSent() const { return m_sent; }

    static constexpr const char *CompletedText = "Read/Verify Completed Successfully";
    static constexpr const char *FailedText = "Failed to Read/Verify Selected CVs";
    // A run that reached its end with reads that failed: how many of how many.
    static QString someFailedText(int failed, int read);
    static constexpr const char *CancelledText = "Cancelled Read/Verify of Selected CVs";
    static constexpr const char *NoCVsText = "No CVs Selected to Read/Verify";
    static constexpr const char *NoConnectionText = "No Connection to NCE System";
    static constexpr const char *TrackInUseText = "Stopped - Program Track in Use - Item #";

signals:
    // The cursor moved into another grid: the editor shows it.
    void showGrid(int grid);
    // Cells or values changed.
    void cellsChanged();
    // A command went out (the wait animation steps).
    void commandSent();
    // The run is over (the answer to the leave command was taken, or the link went away): the result is in
    // result() and good(); the track and the link are given back.
    void ended();

private:
    void begin();
    void afterEntry(bool ack);
    void onReply(const Reply &r);
    void markSent();
    void restoreSentCell();
    bool send(const QByteArray &command);
    void waitTick();
    bool nextRunCV();
    void setCursorGrid();
    void whitenIndexCells();
    void sendRead();
    void nextAfterCompare();
    void handOver(bool ack);
    bool indexGrid() const;
    void finish(const char *text, bool good);
    void leave();
    void reenter();
    void finished();
    quint8 storedValue() const;
    void storeValue(quint8 v);
    qint32 qsiAddress() const;
    void markCell(quint32 colour);

    CvEditSession &m_s;
    indexpage::Selector &m_sel;
    const CvCatalogue &m_cat;
    Track m_track;
    Options m_opt;
    indexpage::Sequence m_seq;
    State m_state = State::Idle;
    int m_item = 0;
    int m_holder = 0;
    int m_cur = 0;
    int m_end = 0;
    int m_grid = 0;
    int m_pos = 1;
    int m_sentCV = 0;
    int m_sentGrid = 0;
    int m_sentPos = 0;
    int m_entryGrid = 0;
    bool m_enterPending = false;
    bool m_pageRegPending = false;
    bool m_reentering = false;
    bool m_powerUpPending = false;
    bool m_qsi = false;
    bool m_nmra = false;
    bool m_good = false;
    QString m_result;
    std::set<std::pair<int, int>> m_struck;
    VerifyPacing m_pacing;
    quint32 m_colourBefore = 0; // of the cell being read, before it was marked
    int m_reads = 0;            // reads answered in this run, and those of them that failed
    int m_failedReads = 0;
    int m_sent = 0;
    int m_generation = 0;
    int m_tick = 0;               // the tick armed last; an older one finds it changed and does nothing
    std::function<void()> m_held; // an answer that came between two ticks
    QByteArray m_readCommand; // the CV's own read, sent again while its reads disagree
    ReadAgreement m_agreement;
    // Callbacks held by the track check this before they touch the run.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};
