/*
 * Reads a range of CVs from the decoder on the shared programming track, compares each with the
 * working copy, stores values that differ and colours each cell with its outcome. start() sets the
 * range and asks for the track, begin() sends the entry command, and every answer goes through
 * onReply(). nextAfterCompare() then moves the cursor on and either sends a read or hands
 * index-page CVs to the Selector. Callbacks carry the run's generation and a weak pointer to
 * m_life, so answers meant for an earlier run or a destroyed object are dropped. Answers other
 * than the entry's are taken one per pacing tick. finish() and leave() send the leave command, and
 * finished() gives the track back and emits ended().
 */
#include "cveditor/VerifyRun.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/ProgTrack.h"
#include "link/LinkScheduler.h"

#include <QTimer>

using namespace indexpage;

// The lambdas capture t by reference, so the ProgTrack must outlive the returned Track. Each
// ProgReply is copied field by field into a Reply.
VerifyRun::Track VerifyRun::Track::over(ProgTrack &t)
{
    Track track;
    track.usb = t.connection().nceUsb;
    track.begin = [&t](int item, std::function<void(bool)> granted) { return t.beginRun(item, std::move(granted)); };
    track.send = [&t](const QByteArray &command, ReplyFn onReply) {
        return t.send(command, [onReply = std::move(onReply)](const ProgReply &r) {
            onReply({r.ack, r.fail, r.value, r.timedOut});
        });
    };
    track.end = [&t](int item) { t.endRun(item); };
    track.after = [&t](std::chrono::milliseconds delay, std::function<void()> fn) {
        t.scheduler().after(delay, std::move(fn));
    };
    return track;
}

VerifyRun::VerifyRun(CvEditSession &session, Selector &selector, const CvCatalogue &catalogue, VerifyPacing pacing,
                     QObject *parent)
    : QObject(parent), m_s(session), m_sel(selector), m_cat(catalogue), m_pacing(pacing)
{
}

// When every read failed the plain failure text is used; otherwise 3 failures out of 10 reads give
// "Failed to Read/Verify 3 of 10 CVs".
QString VerifyRun::someFailedText(int failed, int read)
{
    if (failed >= read)
        return QString::fromLatin1(FailedText);
    return QStringLiteral("Failed to Read/Verify %1 of %2 CVs").arg(failed).arg(read);
}

// Resetting m_life first expires the weak pointer in every callback the track still holds, so none
// of them touches this object.
VerifyRun::~VerifyRun()
{
    // A run cut off by its window going away gives the track back; its pending answer finds nobody.
    m_life.reset();
    if (active() && m_track.end)
        m_track.end(m_item);
}

VerifyRun::Outcome VerifyRun::start(Track track, const Options &options, int itemNumber, int shownGrid, bool fresh,
                                    bool connected)
{
    // Cleared so that trackHolder() is non-zero only when this start finds the track taken.
    m_holder = 0;
    if (!connected) {
        m_result = QString::fromLatin1(NoConnectionText);
        m_good = false;
        return Outcome::NotConnected;
    }
    m_track = std::move(track);
    m_opt = options;
    m_item = itemNumber;
    const QChar profile = m_s.profile();
    const int pages = m_s.EditItem.IndexPages();
    m_qsi = profile == u'3';
    m_nmra = pages > 0 && !m_qsi;
    // Continue keeps m_grid, m_cur and m_end, so the run goes on after the cursor.
    if (fresh) {
        m_grid = shownGrid;
        if (options.range == 0 || shownGrid == CvGrids::SusiGrid) {
            // m_cur is one before the first CV, because nextRunCV increments before it checks.
            // Shown grid 2 gives m_cur = 256 and m_end = 384, so CVs 257..384 are read; the SUSI
            // grid gives 897..1024.
            m_cur = shownGrid < 4 ? 128 * shownGrid : shownGrid < CvGrids::SusiGrid ? 128 * shownGrid + 512 : 896;
            m_end = m_cur + 128;
        } else {
            m_cur = 0;
            // With index pages the range also covers them: 2 pages give m_end = 256 × 2 + 1024 =
            // 1536.
            if (pages > 0)
                m_end = 256 * pages + 1024;
            else if (profile == u'0')
                m_end = m_s.isAccessory() ? 128 : 512;
            else if (QStringLiteral("1245789:").contains(profile))
                m_end = 256;
            else
                m_end = 512;
        }
    }
    // Places the cursor on the first CV to read. If there is none, the track is never asked for.
    if (!nextRunCV()) {
        m_result = QString::fromLatin1(NoCVsText);
        m_good = false;
        return Outcome::NoCVs;
    }
    // A sequence a stopped run left part-way starts afresh: the track is entered anew.
    m_sel.reset();
    // Raising the generation makes every callback left from an earlier run return without acting.
    const int gen = ++m_generation;
    m_state = State::Running;
    // A grant that arrives while still Running enters the track. A refusal, or a grant after
    // cancel(), ends the run with the failed or cancelled text.
    m_holder = m_track.begin(m_item, [this, gen, life = std::weak_ptr<bool>(m_life)](bool granted) {
        if (life.expired() || gen != m_generation)
            return;
        if (granted && m_state == State::Running) {
            begin();
            return;
        }
        m_result = QString::fromLatin1(granted ? CancelledText : FailedText);
        m_good = false;
        finished();
    });
    // A non-zero return is the item number now holding the track; the run drops back to Idle.
    if (m_holder != 0) {
        m_state = State::Idle;
        m_result = QString::fromLatin1(TrackInUseText) + QString::number(m_holder);
        m_good = false;
        return Outcome::TrackInUse;
    }
    return Outcome::Started;
}

void VerifyRun::begin()
{
    m_enterPending = true;
    // Modes 2 and 3 need a page-register write after the entry and before any read.
    m_pageRegPending = m_opt.mode == 2 || m_opt.mode == 3;
    m_entryGrid = m_grid;
    m_reentering = false;
    m_result.clear();
    m_readCommand.clear();
    m_reads = m_failedReads = 0;
    // With this flag set, the entry answer is taken at once rather than at a tick, and it starts
    // the power-up pause.
    m_powerUpPending = true;
    m_seq.restart();
    send(enterProgTrack(m_seq.writeTag()));
}

// Reached after the power-up pause and again at the answer to the page-register write. Through the
// Selector's index steps it is also reached at each answer, because m_enterPending stays set until
// handOver sends the last step.
void VerifyRun::afterEntry(bool ack)
{
    if (m_state == State::Cancelling) {
        finish(CancelledText, false);
        return;
    }
    if (m_state != State::Running)
        return;
    if (m_pageRegPending) {
        m_pageRegPending = false;
        send(pageRegisterWrite(m_seq.nextWrite()));
        return;
    }
    // Marks the first CV's cell as in progress, unless the Selector already has a page selection
    // going.
    if (!m_sel.qsiActive() && !m_sel.nmraActive())
        markSent();
    if (indexGrid()) {
        handOver(ack);
    } else {
        m_enterPending = false;
        sendRead();
    }
}

// Only flags the run; the next answer that comes in ends it.
void VerifyRun::cancel()
{
    if (m_state == State::Running)
        m_state = State::Cancelling;
}

bool VerifyRun::send(const QByteArray &command)
{
    const int gen = m_generation;
    ++m_sent;
    // The answer to the entry starts the decoder's power-up pause; every other answer waits for the next tick.
    const bool paced = !(m_enterPending && m_powerUpPending);
    if (paced) {
        // Dropped before a new tick is armed, so an answer parked for an older command is never
        // taken for this one.
        m_held = nullptr;
        waitTick();
    }
    const bool ok = m_track.send(command, [this, gen, paced, life = std::weak_ptr<bool>(m_life)](const Reply &r) {
        if (life.expired() || gen != m_generation)
            return;
        if (paced)
            m_held = [this, r] { onReply(r); };
        else
            onReply(r);
    });
    // The end is posted to the next event-loop pass and guarded by the generation. While Leaving,
    // the result that was already set is kept.
    if (!ok) {
        // The link refused the command: nothing will answer, so the run ends here.
        if (m_state != State::Leaving) {
            m_result = QString::fromLatin1(FailedText);
            m_good = false;
        }
        QTimer::singleShot(0, this, [this, gen] {
            if (gen == m_generation)
                finished();
        });
        return false;
    }
    emit commandSent();
    return true;
}

void VerifyRun::waitTick()
{
    // Only the latest armed tick acts; older ones find m_tick changed and return.
    const int token = ++m_tick;
    const int gen = m_generation;
    m_track.after(m_pacing.interval, [this, gen, token, life = std::weak_ptr<bool>(m_life)] {
        if (life.expired() || gen != m_generation || token != m_tick)
            return;
        if (!m_held) {
            // Nothing in yet: look again an interval later.
            waitTick();
            return;
        }
        // Cleared before it runs, because take() may send again and park a new answer.
        const std::function<void()> take = std::exchange(m_held, nullptr);
        take();
    });
}

void VerifyRun::onReply(const Reply &r)
{
    // While leaving, the answer to the leave command ends the run.
    if (m_state == State::Leaving) {
        finished();
        return;
    }
    if (m_state == State::Cancelling) {
        finish(CancelledText, false);
        return;
    }
    if (m_state != State::Running)
        return;
    if (r.timedOut) {
        // The server answers every command, a failure included; no answer at all means the link is gone.
        finish(FailedText, false);
        return;
    }
    if (m_enterPending) {
        if (r.fail) {
            m_enterPending = m_pageRegPending = false;
            finish(FailedText, false);
            return;
        }
        if (m_powerUpPending) {
            // The answer to the entry: the decoder powers up on the track before anything is written or read.
            m_powerUpPending = false;
            const int gen = m_generation;
            m_track.after(m_track.usb ? m_pacing.powerUpUsb : m_pacing.powerUpSerial,
                          [this, gen, ack = r.ack, life = std::weak_ptr<bool>(m_life)] {
                              if (!life.expired() && gen == m_generation)
                                  afterEntry(ack);
                          });
            return;
        }
        afterEntry(r.ack);
        return;
    }
    if (m_sel.qsiActive() || m_sel.nmraActive()) {
        handOver(r.ack);
        return;
    }
    // Each successful read is added to m_agreement; ReadAgain sends the same read command again.
    if (!r.fail && m_opt.readTwice && !m_readCommand.isEmpty()) {
        switch (m_agreement.add(QByteArray(1, char(r.value)))) {
        case ReadAgreement::Verdict::ReadAgain:
            send(m_readCommand);
            return;
        case ReadAgreement::Verdict::Agreed:
            break;
        case ReadAgreement::Verdict::Failed:
            // No two reads gave the same value: nothing is stored, and the cell is struck as a failed read.
            whitenIndexCells();
            ++m_reads;
            ++m_failedReads;
            restoreSentCell();
            m_struck.insert({m_sentGrid, m_sentPos});
            emit cellsChanged();
            nextAfterCompare();
            return;
        }
    }
    whitenIndexCells();
    // Compare and mark.
    ++m_reads;
    if (r.fail) {
        // Nothing was read: the cell keeps a changed mark, so that the edit is still programmed later.
        ++m_failedReads;
        restoreSentCell();
        m_struck.insert({m_sentGrid, m_sentPos});
    } else {
        // Only CVs up to 256 are passed to noteDecoderCV.
        if (m_sentCV <= 256)
            m_s.noteDecoderCV(m_sentCV, r.value);
        // A matching value marks the cell done. A different value is stored, marked changed and
        // flags the session as edited.
        if (storedValue() == r.value) {
            m_s.grids.setColour(m_sentGrid, m_sentPos, CvGrids::Done);
        } else {
            storeValue(r.value);
            m_s.grids.setColour(m_sentGrid, m_sentPos, CvGrids::Changed);
            m_s.markEdited(true);
        }
    }
    emit cellsChanged();
    nextAfterCompare();
}

// At the end of the range, a run with any failed read still leaves the track, but ends not good
// with the count of failures.
void VerifyRun::nextAfterCompare()
{
    if (!nextRunCV()) {
        if (m_failedReads > 0) {
            m_result = someFailedText(m_failedReads, m_reads);
            m_good = false;
            leave();
        } else {
            finish(CompletedText, true);
        }
        return;
    }
    // On a serial link, a change of grid since the entry forces leaving the track and entering it
    // again.
    if (!m_track.usb && m_entryGrid != m_grid) {
        reenter();
        return;
    }
    markSent();
    if (indexGrid())
        handOver(true);
    else
        sendRead();
}

// Snapshots the CV, grid, position and prior colour so the answer is applied to this cell even
// after the cursor moves.
void VerifyRun::markSent()
{
    m_sentCV = m_cur;
    m_sentGrid = m_grid;
    m_sentPos = m_pos;
    m_colourBefore = m_s.grids.colour(m_grid, m_pos);
    markCell(CvGrids::InProgress);
}

// A changed mark survives a failed read. Any other prior colour, selected included, goes back to
// Normal.
void VerifyRun::restoreSentCell()
{
    const bool changed = m_colourBefore == CvGrids::Changed || m_colourBefore == CvGrids::ChangedSelected;
    m_s.grids.setColour(m_sentGrid, m_sentPos, changed ? m_colourBefore : CvGrids::Normal);
}

void VerifyRun::whitenIndexCells()
{
    // The index cells a page selection used go back to white once the CV's own answer is in.
    if (!indexGrid())
        return;
    for (int cv : {31, 32, 49, 50})
        m_s.grids.setColour(0, cv, CvGrids::Normal);
    if (m_qsi && m_sel.qsiTarget() > 0)
        m_s.grids.setColour(cellGrid(m_sel.qsiTarget()), cellPos(m_sel.qsiTarget()), CvGrids::Normal);
}

// Chains leave, the reentry pause, enter, then mark and read. These commands go straight to the
// track and skip the tick.
void VerifyRun::reenter()
{
    // A serial station keeps the page it entered the track with: leave, pause, enter again.
    m_reentering = true;
    const int gen = m_generation;
    const std::weak_ptr<bool> life = m_life;
    auto afterEnter = [this, gen, life](const Reply &r) {
        if (life.expired() || gen != m_generation)
            return;
        m_reentering = false;
        if (m_state == State::Cancelling) {
            finish(CancelledText, false);
            return;
        }
        if (r.fail || r.timedOut) {
            finish(FailedText, false);
            return;
        }
        m_entryGrid = m_grid;
        markSent();
        if (indexGrid())
            handOver(true);
        else
            sendRead();
    };
    auto afterLeave = [this, gen, life, afterEnter](const Reply &r) {
        if (life.expired() || gen != m_generation)
            return;
        // With no answer to the leave, the run ends at once without sending anything more.
        if (r.timedOut) {
            m_result = QString::fromLatin1(FailedText);
            m_good = false;
            finished();
            return;
        }
        m_track.after(m_pacing.reentry, [this, gen, life, afterEnter] {
            if (life.expired() || gen != m_generation)
                return;
            if (m_state == State::Cancelling) {
                // The track has been left already.
                m_result = QString::fromLatin1(CancelledText);
                m_good = false;
                finished();
                return;
            }
            ++m_sent;
            if (!m_track.send(enterProgTrack(m_seq.nextWrite()), afterEnter)) {
                m_result = QString::fromLatin1(FailedText);
                m_good = false;
                finished();
                return;
            }
            emit commandSent();
        });
    };
    ++m_sent;
    if (!m_track.send(leaveProgTrack(m_seq.nextWrite()), afterLeave)) {
        m_result = QString::fromLatin1(FailedText);
        m_good = false;
        finished();
        return;
    }
    emit commandSent();
}

// QSI items go through the Selector from grid 4, NMRA items with index pages from grid 2, both
// stopping below the SUSI grid.
bool VerifyRun::indexGrid() const
{
    return (m_qsi && m_grid > 3 && m_grid < CvGrids::SusiGrid) || (m_nmra && m_grid > 1 && m_grid < CvGrids::SusiGrid);
}

qint32 VerifyRun::qsiAddress() const
{
    // With an empty catalogue the address is 0.
    return m_cat.isEmpty() ? 0 : m_cat.cvValue(m_s.descListFor(m_grid, false), m_pos);
}

void VerifyRun::handOver(bool ack)
{
    const Request req{
        true, indexpage::Track::Programming, m_opt.mode == 1 ? 1 : 0, m_grid, m_cur, m_qsi ? qsiAddress() : 0, {}};
    const Step step = m_qsi ? m_sel.qsi(m_s, req, ack, m_seq) : m_sel.nmra(m_s, req, ack, m_seq);
    emit cellsChanged();
    if (step.command.isEmpty()) {
        // No address for this cell: it is not read, and the run goes on as after a failed read.
        m_enterPending = false;
        onReply(Reply{false, true, 0, false});
        return;
    }
    // The last step is the CV's own read, so it is kept for repeats and the agreement starts over.
    if (step.last) {
        m_enterPending = false;
        m_readCommand = step.command;
        m_agreement.restart();
    }
    send(step.command);
}

void VerifyRun::sendRead()
{
    const int cv = m_sentCV;
    // Modes 2 and 3 use a register read; the others pass the mode to the programming-track read.
    m_readCommand = m_opt.mode == 2 || m_opt.mode == 3 ? registerRead(m_seq.nextRead(), cv)
                                                       : progTrackRead(m_seq.nextRead(), m_opt.mode, cv);
    m_agreement.restart();
    send(m_readCommand);
}

void VerifyRun::finish(const char *text, bool good)
{
    m_result = QString::fromLatin1(text);
    m_good = good;
    leave();
}

// Setting Leaving first means the leave's answer, or a refusal of it, ends the run through
// finished().
void VerifyRun::leave()
{
    m_state = State::Leaving;
    send(leaveProgTrack(m_seq.nextWrite()));
}

// Returns at once once Ended or Idle, so a second call does nothing. It bumps the generation so
// pending callbacks drop, then gives the track back.
void VerifyRun::finished()
{
    if (m_state == State::Ended || m_state == State::Idle)
        return;
    // The cell of a CV whose answer was never compared loses its in-progress mark.
    if (m_cur < m_end && m_s.grids.colour(m_grid, m_pos) == CvGrids::InProgress)
        restoreSentCell();
    m_state = State::Ended;
    ++m_generation;
    if (m_track.end)
        m_track.end(m_item);
    emit cellsChanged();
    emit ended();
}

bool VerifyRun::nextRunCV()
{
    while (m_cur < m_end) {
        ++m_cur;
        // Jumps past unused blocks: for QSI, 256 steps to 1025; for every item, 512 steps to 1025.
        if (m_cur == 257 && m_qsi)
            m_cur = 1025;
        if (m_cur == 513)
            m_cur = 1025;
        if (m_cur > m_end)
            return false;
        setCursorGrid();
        // Mode 3 reads only CV 1 of grid 0, so the next call returns false and the range ends.
        if (m_opt.mode == 3)
            return m_cur == 1 && m_grid == 0;
        const quint32 c = m_s.grids.colour(m_grid, m_pos);
        // Scope 1 reads only selected cells. Otherwise greyed or fixed cells are skipped above
        // 1024 for QSI and above 256 for NMRA.
        if (m_opt.scope == 1) {
            if (c != CvGrids::Selected && c != CvGrids::ChangedSelected)
                continue;
        } else if ((c == CvGrids::Greyed || c == CvGrids::Fixed) &&
                   ((m_qsi && m_cur > 1024) || (m_nmra && m_cur > 256))) {
            continue;
        }
        // Register mode reads only CVs 1 to 4, 7, 8 and 29.
        if (m_opt.mode == 2 && !(m_cur <= 4 || m_cur == 7 || m_cur == 8 || m_cur == 29))
            continue;
        return true;
    }
    return false;
}

void VerifyRun::setCursorGrid()
{
    int g;
    if (m_cur >= 897 && m_cur <= 1024) {
        g = CvGrids::SusiGrid;
        m_pos = m_cur - 896;
    } else {
        // CV 300 gives g = 299 / 128 = 2 and pos 300 − 256 = 44. CV 1030 gives g = 517 / 128 = 4
        // and pos 1030 − 1024 = 6. CV 950 falls in the SUSI grid at pos 54.
        g = m_cur <= 512 ? (m_cur - 1) / 128 : (m_cur - 513) / 128;
        m_pos = g < 4 ? m_cur - 128 * g : m_cur - 128 * (g + 4);
    }
    if (g != m_grid) {
        m_grid = g;
        emit showGrid(g);
    }
}

quint8 VerifyRun::storedValue() const
{
    const clsItem &it = m_s.EditItem;
    const int c = m_sentCV;
    if (c <= 256)
        return it.MainCV(c - 1);
    if (c <= 512)
        return it.ExtCV(c - 257);
    if (c <= 1024)
        return it.SusiCV(c - 897);
    // Index CVs start at 1025 with 256 per page: CV 1300 is page 275 / 256 + 1 = 2, offset 1300 −
    // 1025 − 256 = 19.
    const int p = (c - 1025) / 256 + 1;
    return it.IndexCV(p, c - 1025 - 256 * (p - 1));
}

void VerifyRun::storeValue(quint8 v)
{
    clsItem &it = m_s.EditItem;
    const int c = m_sentCV;
    if (c <= 256)
        it.setMainCV(c - 1, v);
    else if (c <= 512)
        it.setExtCV(c - 257, v);
    else if (c <= 1024)
        it.setSusiCV(c - 897, v);
    else {
        const int p = (c - 1025) / 256 + 1;
        it.setIndexCV(p, c - 1025 - 256 * (p - 1), v);
    }
}

// Colours the cursor's cell rather than the sent one, so it must run before the cursor moves on.
void VerifyRun::markCell(quint32 colour)
{
    m_s.grids.setColour(m_grid, m_pos, colour);
    emit cellsChanged();
}
