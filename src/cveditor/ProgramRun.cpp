/*
 * Runs the programming of an editor's CV grids: it walks the grids in CV order over a chosen
 * range, marks each accepted cell in progress and writes its value, colouring it done or restoring
 * it by the station's reply. confirm() asks the track for a run. granted() then takes one of two
 * paths. On the programming track it goes through entry, an optional page-register write,
 * sendProgTrackCV, onCvReply and afterCV in a loop, then leave and finish. On the main track it
 * goes through mainStep, onCvReply and mainNext, spaced by timers. m_phase, m_cancel, the single
 * timer token and the held answer are shared by every step, and finish is the one place that
 * resets them and gives the track back.
 */
#include "cveditor/ProgramRun.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/CvGrids.h"
#include "link/LinkScheduler.h"
#include "platform/Settings.h"

#include <algorithm>

using namespace ProgramCommands;

namespace {

const QString kSection = QStringLiteral("Program");

// Reads an integer setting, defaulting to 0, and maps anything outside 0..top to 0; with top 2, a
// stored 5 or -1 both load as 0.
int clampSetting(const Settings &s, const QString &section, const QString &key, int top)
{
    const int v = s.GetInt(section, key, 0);
    return v < 0 || v > top ? 0 : v;
}

// Shown through ask by mainStep before a main-track write that would change the locomotive's
// active address.
const QString kAddressWarningTitle = QStringLiteral("Warning - Requested Change to Item Active Address");
const QString kAddressWarning = QStringLiteral("Changing the Item Active Address or Configuration while on     \r\n"
                                               "the Main Track may not be allowed by some decoders, and is\r\n"
                                               "likely to cause subsequent programming commands to fail\r\n"
                                               "\r\n"
                                               "Continuing will change the Active Address or Configuration,\r\n"
                                               "but then terminate the Program operation\r\n"
                                               "\r\n"
                                               "Update the Item CVs before performing further programming\r\n"
                                               "on the Main Track\r\n"
                                               "\r\n"
                                               "It is recommended that all Item Address/Configuration \r\n"
                                               "changes should be made on the Program Track\r\n"
                                               "\r\n"
                                               "Continue with this Program operation on the Main Track ?");

} // namespace

// Each option is clamped to the values its dialog offers (range 0..1, scope 0..2, mode 0..3,
// accessory scope 0..1), and any nonzero Main counts as true.
ProgramOptions ProgramOptions::load(const Settings &s)
{
    ProgramOptions o;
    o.main = s.GetInt(kSection, QStringLiteral("Main"), 0) != 0;
    o.range = clampSetting(s, kSection, QStringLiteral("Range"), 1);
    o.scope = clampSetting(s, kSection, QStringLiteral("Scope"), 2);
    o.mode = clampSetting(s, kSection, QStringLiteral("Mode"), 3);
    o.accScope = clampSetting(s, QStringLiteral("Accessory"), QStringLiteral("Scope"), 1);
    return o;
}

// Writes the same keys load reads, with Main stored as "1" or "0".
void ProgramOptions::save(Settings &s) const
{
    s.SaveSetting(kSection, QStringLiteral("Main"), main ? QStringLiteral("1") : QStringLiteral("0"));
    s.SaveSetting(kSection, QStringLiteral("Range"), range);
    s.SaveSetting(kSection, QStringLiteral("Scope"), scope);
    s.SaveSetting(kSection, QStringLiteral("Mode"), mode);
    s.SaveSetting(QStringLiteral("Accessory"), QStringLiteral("Scope"), accScope);
}

ProgramRun::ProgramRun(CvEditSession &session, ProgTrack &track, LinkScheduler &scheduler, ProgramPacing pacing,
                       QObject *parent)
    : QObject(parent), m_s(session), m_track(track), m_sched(scheduler), m_pacing(pacing)
{
}

// Drops a pending timed step and, if a run was still under way, hands the programming track back
// for this item.
ProgramRun::~ProgramRun()
{
    if (m_timerToken)
        m_sched.cancel(m_timerToken);
    if (m_phase != Phase::Idle)
        m_track.endRun(itemNumber());
}

// The 1-based number the track uses to tell which item holds it.
int ProgramRun::itemNumber() const { return m_s.ItemIndex + 1; }
bool ProgramRun::isAccessory() const { return m_s.isAccessory(); }
bool ProgramRun::stillConnected() const { return m_track.connection().connected; }

// holder is used only for TrackInUse; None falls through to the cancelled text.
QString ProgramRun::outcomeText(Outcome o, int holder)
{
    switch (o) {
    case Outcome::Completed:
        return QStringLiteral("Programming Completed Successfully");
    case Outcome::Failed:
        return QStringLiteral("Failed to Program Selected CVs");
    case Outcome::Cancelled:
        return QStringLiteral("Cancelled Program of Selected CVs");
    case Outcome::NoCVs:
        return QStringLiteral("No CVs Selected to Program");
    case Outcome::NoConnection:
        return QStringLiteral("No Connection to NCE System");
    case Outcome::TrackInUse:
        return QStringLiteral("Stopped - Program Track in Use - Item ") + QString::number(holder);
    case Outcome::NotGranted:
        return QStringLiteral("Command Station Busy - Please Try Again");
    case Outcome::None:
        break;
    }
    return QStringLiteral("Cancelled Program of Selected CVs");
}

QString ProgramRun::resultText() const { return outcomeText(m_outcome, m_holderSeen); }

// ---- the walk ---------------------------------------------------------------------------------------------

void ProgramRun::computeRange()
{
    // The walk's cursor starts at start and is incremented before its first test, so the first CV
    // looked at is start+1. Current view: grid 2 gives 256..384 (CVs 257..384), grid 5 gives
    // 1152..1280, and the Susi grid 896..1024. All blocks: start 0, and end is 256 per index page
    // above 1024 (2 pages give 1536), else it is chosen by profile and accessory type.
    const int g = m_grid;
    int start = 0, end = 0;
    if (options.range == 0 || g == CvGrids::SusiGrid) {
        start = g <= 3 ? 128 * g : g <= 11 ? 128 * (g - 4) + 1024 : 896;
        end = start + 128;
    } else {
        const int pages = m_s.EditItem.IndexPages();
        const QChar p = m_s.profile();
        if (pages != 0)
            end = 256 * pages + 1024;
        else if (p == u'0')
            end = isAccessory() ? 128 : 512;
        else if (QStringLiteral("1245789:").contains(p))
            end = 256;
        else
            end = 512;
    }
    m_curr = start;
    m_end = end;
}

// Advances to the next accepted CV, leaving m_grid, m_k and m_curr on it; false ends the walk.
// After 512 (after 256 for profile '3') the cursor jumps to 1025.
bool ProgramRun::nextRunCV()
{
    const bool qsi = m_s.profile() == u'3';
    const bool nmra = m_s.bNMRAIndex();
    const bool regMode = !options.main && options.mode == int(ProgMode::Register);
    while (m_curr < m_end) {
        ++m_curr;
        if ((m_curr == 257 && qsi) || m_curr == 513)
            m_curr = 1025;
        // Past the range after a jump; the index pages only with their page selection at hand.
        if (m_curr > m_end || (m_curr > 1024 && !m_selector))
            return false;
        // CVs 897..1024 are cells of the Susi grid, positioned from 1.
        if (m_curr >= 897 && m_curr <= 1024) {
            m_k = m_curr - 896;
        } else {
            // Below 896 there are 128 CVs per grid, so CV 200 is grid 1, position 72. Above 1024
            // it is grid 4 onwards, so CV 1025 is grid 4, position 1.
            const int grid = m_curr < 896 ? (m_curr - 1) / 128 : (m_curr - 513) / 128;
            if (grid != m_grid) {
                m_grid = grid;
                emit viewMoved(grid);
            }
            m_k = m_grid <= 3 ? m_curr - 128 * m_grid : m_curr - 128 * (m_grid + 4);
        }
        // The cell's colour decides the scope: changed, selected, or for all CVs every cell except
        // greyed or fixed ones in the index ranges.
        const quint32 c = m_s.grids.colour(m_grid, m_k);
        bool accepted = false;
        switch (options.scope) {
        case 2:
            accepted = c == CvGrids::Changed || c == CvGrids::ChangedSelected;
            break;
        case 1:
            accepted = c == CvGrids::Selected || c == CvGrids::ChangedSelected;
            break;
        default:
            accepted =
                !((c == CvGrids::Greyed || c == CvGrids::Fixed) && ((qsi && m_curr > 1024) || (nmra && m_curr > 256)));
            break;
        }
        // Register mode only takes the CVs registerModeCV allows.
        if (regMode && !registerModeCV(m_curr))
            accepted = false;
        if (accepted) {
            // Address mode writes CV1 alone.
            if (!options.main && options.mode == int(ProgMode::Address))
                return m_curr <= 1 && m_grid == 0;
            return true;
        }
    }
    return false;
}

int ProgramRun::decoderCV() const { return m_curr; }

quint8 ProgramRun::cursorValue() const { return CvGrids::value(m_s.EditItem, m_grid, m_k, false); }

// ---- Confirm, Cancel --------------------------------------------------------------------------------------

void ProgramRun::refuse(Outcome o)
{
    m_phase = Phase::Idle;
    m_outcome = o;
    emit ended(o);
}

void ProgramRun::confirm(Start how)
{
    // A second Confirm while a run is active is ignored.
    if (m_phase != Phase::Idle)
        return;
    // Continue keeps the failed cells and the range and cursor, so the walk resumes after the last
    // CV. Any other start clears them and recomputes.
    if (how != Start::Continue)
        m_failed.clear();
    m_cancel = false;
    m_addrPairStep = 0;
    m_outcome = Outcome::None;
    m_steps = 0;
    m_secondPacket.clear();
    // The connection is checked first, and a CV is found before the track is asked for, so a run
    // with nothing to write never takes the track.
    if (!stillConnected()) {
        refuse(Outcome::NoConnection);
        return;
    }
    if (how != Start::Continue)
        computeRange();
    if (!nextRunCV()) {
        refuse(Outcome::NoCVs);
        return;
    }
    m_phase = Phase::WaitGrant;
    // A nonzero holder is the item already using the track; otherwise the grant arrives later
    // through granted().
    const int holder = m_track.beginRun(itemNumber(), [this](bool ok) { granted(ok); });
    if (holder != 0) {
        m_holderSeen = holder;
        refuse(Outcome::TrackInUse);
        return;
    }
    m_track.setProgActive(true);
}

void ProgramRun::cancel()
{
    // In the other phases a command is out, and its reply handler sees m_cancel and ends the run.
    if (m_phase == Phase::Idle)
        return;
    m_cancel = true;
    // Asking for the link, or pausing between main-track commands: nothing is on its way, so stop now.
    if (m_phase == Phase::WaitGrant || m_phase == Phase::MainPause)
        finish(Outcome::Cancelled);
}

// Only one timed step exists at a time: scheduling another replaces it. The token is cleared
// before the step runs, so the step may schedule the next one.
void ProgramRun::later(std::chrono::milliseconds delay, void (ProgramRun::*step)())
{
    if (m_timerToken)
        m_sched.cancel(m_timerToken);
    m_timerToken = m_sched.after(delay, [this, step] {
        m_timerToken = 0;
        (this->*step)();
    });
}

ProgTrack::ReplyFn ProgramRun::onTick(ProgTrack::ReplyFn fn)
{
    if (options.main)
        return fn;
    // The command goes out on this tick; the next one comes an interval later and takes its answer if it is in,
    // else looks again an interval after that.
    m_held = nullptr;
    later(m_pacing.interval, &ProgramRun::tick);
    // The reply is not handled when it arrives; it is stored for tick().
    return [this, fn = std::move(fn)](const ProgReply &r) { m_held = [fn, r] { fn(r); }; };
}

// Keeps looking once per interval until the answer is in. m_held is emptied before it runs, so the
// handler may send again and hold a new answer.
void ProgramRun::tick()
{
    if (!m_held) {
        later(m_pacing.interval, &ProgramRun::tick);
        return;
    }
    const std::function<void()> take = std::exchange(m_held, nullptr);
    take();
}

void ProgramRun::granted(bool ok)
{
    // A grant that arrives after the run ended (for example, cancelled while waiting) is ignored.
    if (m_phase != Phase::WaitGrant)
        return;
    if (!ok) {
        finish(Outcome::NotGranted);
        return;
    }
    m_first = true;
    if (options.main) {
        m_phase = Phase::MainPause;
        later(m_pacing.mainFirst, &ProgramRun::mainStep);
        return;
    }
    m_phase = Phase::Entering;
    // Register and address mode write the page register once after entry, before the first CV.
    m_pageRegPending = options.mode == int(ProgMode::Register) || options.mode == int(ProgMode::Address);
    m_seq.restart();
    const bool sent = m_track.send(ProgramCommands::enterProgTrack(m_seq.writeTag()), [this](const ProgReply &r) {
        if (m_cancel || r.fail) {
            leave(m_cancel ? Outcome::Cancelled : Outcome::Failed);
            return;
        }
        // The decoder powers up on the track before the first write.
        later(m_track.connection().nceUsb ? m_pacing.enterUsb : m_pacing.enterSerial, &ProgramRun::afterEntry);
    });
    // The track was not entered, so the run ends without leaving it.
    if (!sent)
        finish(Outcome::Failed);
}

// ---- programming track ------------------------------------------------------------------------------------

void ProgramRun::afterEntry()
{
    // Once the track has been entered, a cancel here also leaves it.
    if (!goesOn(&ProgramRun::leave))
        return;
    if (!m_pageRegPending) {
        sendProgTrackCV();
        return;
    }
    m_pageRegPending = false;
    const bool sent = m_track.send(pageRegister(m_seq.nextWrite()), onTick([this](const ProgReply &r) {
        if (m_cancel || r.fail)
            leave(m_cancel ? Outcome::Cancelled : Outcome::Failed);
        else
            sendProgTrackCV();
    }));
    if (!sent)
        leave(Outcome::Failed);
}

// Remembers the cell and its colour, so a failed write can restore it, and clears what the
// previous command's success would have updated.
void ProgramRun::markInProgress()
{
    m_sentGrid = m_grid;
    m_sentK = m_k;
    // A Light-It's address is written through its CV143 cell, whichever address cell the walk found.
    if (lightItProg && options.accScope == 0)
        m_sentK = CvGrids::position(2, 6);
    m_extraGrid = -1;
    m_noteCV = 0;
    m_colourBefore = m_s.grids.colour(m_sentGrid, m_sentK);
    m_s.grids.setColour(m_sentGrid, m_sentK, CvGrids::InProgress);
    ++m_steps;
    emit cellsChanged();
    emit stepped();
}

void ProgramRun::sendProgTrackCV()
{
    m_phase = Phase::Writing;
    markInProgress();
    // CVs on index pages go through the page selection rather than a single write.
    if (indexCV()) {
        sendIndexStep(true);
        return;
    }
    const QByteArray cmd = write(ProgMode(options.mode), decoderCV(), cursorValue(), m_seq.nextWrite());
    noteOnSuccess(decoderCV(), cursorValue());
    // A command that cannot be sent goes down the same reply path as a command the decoder
    // refused.
    if (!m_track.send(cmd, onTick([this](const ProgReply &r) { onCvReply(r); })))
        onCvReply(ProgReply{false, true, 0, 0, true});
}

void ProgramRun::onCvReply(const ProgReply &r)
{
    // The CVs that selected the page are put back to plain before this CV's own result is shown.
    if (m_wasIndex) {
        m_wasIndex = false;
        clearPageSelectionCells();
    }
    if (r.fail) {
        // The decoder did not take it: the cell keeps its marks (still to be programmed) and shows the failure.
        m_s.grids.setColour(m_sentGrid, m_sentK, m_colourBefore);
        m_failed.insert({m_sentGrid, m_sentK});
        m_secondPacket.clear();
        emit cellsChanged();
        if (options.main)
            finish(Outcome::Failed);
        else
            leave(Outcome::Failed);
        return;
    }
    // Only the first of an accessory's two packets has been answered. The cell stays in progress
    // until the second one's reply.
    if (!m_secondPacket.isEmpty()) {
        // The accessory's second packet, one interval after the first.
        m_phase = Phase::MainPause;
        later(m_pacing.interval, &ProgramRun::mainSecondPacket);
        return;
    }
    m_s.grids.setColour(m_sentGrid, m_sentK, CvGrids::Done);
    // The decoder took it: a new address is the one it answers to from the next command on.
    if (m_noteCV > 0)
        m_s.noteDecoderCV(m_noteCV, m_noteValue);
    m_noteCV = 0;
    if (m_extraGrid >= 0)
        m_s.grids.setColour(m_extraGrid, m_extraK, CvGrids::Done);
    ++m_programmed;
    emit cellsChanged();
    // Main-track commands are spaced by the interval. On the programming track the tick has
    // already paced the reply.
    if (options.main) {
        m_phase = Phase::MainPause;
        later(m_pacing.interval, &ProgramRun::mainNext);
        return;
    }
    if (m_cancel)
        leave(Outcome::Cancelled);
    else
        afterCV();
}

void ProgramRun::afterCV()
{
    if (nextRunCV())
        sendProgTrackCV();
    else
        leave(Outcome::Completed);
}

// On the main track, or with the link gone, there is no programming track to leave, so the run
// finishes at once.
void ProgramRun::leave(Outcome o)
{
    if (options.main || !stillConnected()) {
        finish(o);
        return;
    }
    m_phase = Phase::Leaving;
    // The answer is taken at the closing tick, not judged.
    if (!m_track.send(ProgramCommands::leaveProgTrack(m_seq.nextWrite()),
                      onTick([this, o](const ProgReply &) { finish(o); })))
        finish(o);
}

// A lost link counts as failed even when the user has also cancelled.
bool ProgramRun::goesOn(void (ProgramRun::*endCancelled)(Outcome))
{
    if (!stillConnected()) {
        finish(Outcome::Failed);
        return false;
    }
    if (m_cancel) {
        (this->*endCancelled)(Outcome::Cancelled);
        return false;
    }
    return true;
}

// Clearing the timer and the held answer means no step or reply of this run runs after it has
// ended. m_sentK is 0 until a cell has been marked.
void ProgramRun::finish(Outcome o)
{
    if (m_timerToken)
        m_sched.cancel(m_timerToken);
    m_timerToken = 0;
    m_held = nullptr;
    // A cell still marked in progress (the link went while it was on its way) keeps its marks.
    if (m_sentK > 0 && m_s.grids.colour(m_sentGrid, m_sentK) == CvGrids::InProgress) {
        m_s.grids.setColour(m_sentGrid, m_sentK, m_colourBefore);
        emit cellsChanged();
    }
    m_secondPacket.clear();
    m_track.endRun(itemNumber());
    m_phase = Phase::Idle;
    m_outcome = o;
    emit ended(o);
}

// ---- main track -------------------------------------------------------------------------------------------

void ProgramRun::mainNext()
{
    if (!goesOn(&ProgramRun::finish))
        return;
    // A started address pair is finished before the walk moves on.
    if (m_addrPairStep != 0) {
        mainPair();
        return;
    }
    if (nextRunCV())
        mainStep();
    else
        finish(Outcome::Completed);
}

void ProgramRun::mainStep()
{
    if (!goesOn(&ProgramRun::finish))
        return;
    const bool first = m_first;
    m_first = false;
    const clsItem &e = m_s.EditItem;
    int cv = decoderCV();

    // Writing CV1 while the short address is active, or CV17, CV18 or CV29 while the long one is,
    // changes the address the decoder answers to. If there is no ask, or the user does not answer
    // Yes, the run is cancelled.
    if (!isAccessory() && m_grid == 0 && !progAccsy) {
        const bool longActive = m_s.trackAddress.longActive();
        const bool warn = (cv == 1 && !longActive) || ((cv == 17 || cv == 18 || cv == 29) && longActive);
        if (warn) {
            const Msg::Answer answer =
                ask ? ask(kAddressWarning, Msg::YesNo | Msg::Exclamation, kAddressWarningTitle) : Msg::No;
            if (answer != Msg::Yes) {
                finish(Outcome::Cancelled);
                return;
            }
            // CV17, or CV18 met as the run's first CV, starts the address pair. For CV18 the
            // cursor steps back to CV17 so the pair begins there. Any other warned CV is written
            // and then the run ends.
            if (cv == 17 || (cv == 18 && first)) {
                if (cv == 18) {
                    --m_curr;
                    --m_k;
                    cv = 17;
                }
                m_addrPairStep = 1;
            } else {
                m_cancel = true; // written, then the run ends
            }
        }
    }

    m_phase = Phase::Writing;
    markInProgress();
    const bool usb = m_track.connection().nceUsb;
    const std::uint8_t descriptor = m_seq.nextWrite();
    QByteArray cmd;
    if (!isAccessory() && indexCV()) {
        sendIndexStep(true);
        return;
    }
    if (!isAccessory()) {
        cmd = opsLoco(usb, m_s.trackAddress, cv, cursorValue(), descriptor);
        // CV17 of an address pair counts only once CV18 has followed it.
        if (m_addrPairStep == 0)
            noteOnSuccess(cv, cursorValue());
    } else if (lightItProg) {
        // cvIndex is one less than the walk's CV. Clamping m_end makes this CV the last of the
        // walk. The cell at cvIndex 142 also marks a second cell done on success.
        const int cvIndex = cv - 1;
        cmd = lightIt(usb, e.HiddenCV(120), e.MainCV(142), e.MainCV(143), cvIndex, e.MainCV(cvIndex), descriptor);
        // One Light-It CV per confirmation.
        m_end = std::min(m_end, m_curr - 1);
        if (cvIndex == 142) {
            m_extraGrid = m_sentGrid;
            m_extraK = CvGrids::position(2, 7);
        }
    } else {
        // On the first step of a run, CVs up to 48 other than 37 are addressed through slot 0.
        // Otherwise the slot comes from hidden CV 114.
        const int slot = (first && cv <= 48 && cv != 37) ? 0 : e.HiddenCV(114);
        // An output slot beyond the decoder's eight names no address: nothing goes out.
        const bool slotOk = slot >= 0 && slot <= 7;
        const std::uint8_t hi = slotOk ? e.HiddenCV(slot + 8) : 0, lo = slotOk ? e.HiddenCV(slot) : 0;
        // The first step at CV1 sends the accessory's address command and also marks the second
        // cell on success.
        if (cv == 1 && first) {
            const int n = e.HiddenCV(114);
            if (n <= 7)
                cmd = accessoryAddress(e.HiddenCV(n + 8), e.HiddenCV(n), descriptor);
            m_extraGrid = m_sentGrid;
            m_extraK = CvGrids::position(1, 10);
        } else if (slotOk && usb) {
            cmd = opsAccessoryUsb(hi, lo, cv, cursorValue(), descriptor);
        } else if (slotOk) {
            // Over serial the write needs two packets; the second waits in m_secondPacket until
            // the first is answered.
            auto packets = opsAccessorySerial(hi, lo, cv, cursorValue(), descriptor);
            cmd = packets.first;
            m_secondPacket = packets.second;
        }
    }
    // With no command built, nothing is sent, and the step goes straight through onCvReply.
    if (cmd.isEmpty() || !m_track.send(cmd, [this](const ProgReply &r) { onCvReply(r); }))
        onCvReply(ProgReply{false, true, 0, 0, cmd.isEmpty() ? false : true});
}

void ProgramRun::mainSecondPacket()
{
    if (!stillConnected()) {
        finish(Outcome::Failed);
        return;
    }
    m_phase = Phase::Writing;
    // Emptying m_secondPacket before sending means onCvReply treats this packet's reply as the end
    // of the write.
    const QByteArray second = std::exchange(m_secondPacket, QByteArray());
    if (!m_track.send(second, [this](const ProgReply &r) { onCvReply(r); }))
        onCvReply(ProgReply{false, true, 0, 0, true});
}

void ProgramRun::mainPair()
{
    // The long address changes in two writes of CV18: to the address the decoder still answers to, then to the
    // one made of the new CV17; the run then ends as cancelled.
    m_curr = 18;
    if (m_grid != 0) {
        m_grid = 0;
        emit viewMoved(0);
    }
    m_k = 18;
    // Step 1 writes CV18 to the address still in use and moves to step 2. Step 2 takes the new
    // CV17 into the track address, writes CV18 again, and sets m_cancel so mainNext ends the run.
    // MainCV(16) and MainCV(17) hold CV17 and CV18.
    const bool last = m_addrPairStep != 1;
    if (!last) {
        m_addrPairStep = 2;
    } else {
        m_s.trackAddress.cv17 = m_s.EditItem.MainCV(16);
        m_addrPairStep = 0;
        m_cancel = true;
    }
    m_phase = Phase::Writing;
    markInProgress();
    // The decoder's CV18 is noted only after the second write, once the address is final.
    if (last)
        noteOnSuccess(18, m_s.EditItem.MainCV(17));
    const QByteArray cmd =
        opsLoco(m_track.connection().nceUsb, m_s.trackAddress, 18, m_s.EditItem.MainCV(17), m_seq.nextWrite());
    if (!m_track.send(cmd, [this](const ProgReply &r) { onCvReply(r); }))
        onCvReply(ProgReply{false, true, 0, 0, true});
}

// ---- index pages ------------------------------------------------------------------------------------------

bool ProgramRun::indexCV() const
{
    // Index pages exist only with a selector, below the Susi grid, for profile '3' from grid 4 on
    // and for NMRA-indexed decoders from grid 2 on.
    if (!m_selector || m_grid >= CvGrids::SusiGrid)
        return false;
    return (m_s.profile() == u'3' && m_grid > 3) || (m_s.bNMRAIndex() && m_grid > 1);
}

void ProgramRun::sendIndexStep(bool ack)
{
    using namespace indexpage;
    const bool qsi = m_s.profile() == u'3';
    const bool usb = m_track.connection().nceUsb;
    Request req;
    req.verify = false;
    // The selector chooses each step's command. ack carries the previous step's answer into the
    // next request. step.last marks the command that writes the CV itself.
    req.track = !options.main ? Track::Programming : usb ? Track::MainUsb : Track::MainSerial;
    req.mode = options.mode == 1 ? 1 : 0;
    req.grid = m_grid;
    req.virtualCV = m_curr;
    // For profile '3' the index address comes from the catalogue; without a loaded catalogue it is
    // 0.
    req.qsiAddress =
        qsi && m_catalogue && !m_catalogue->isEmpty() ? m_catalogue->cvValue(m_s.descListFor(m_grid, false), m_k) : 0;
    req.address =
        locoAddress(m_s.trackAddress.cv1, m_s.trackAddress.cv17, m_s.trackAddress.cv18, m_s.trackAddress.cv29);
    const Step step = qsi ? m_selector->qsi(m_s, req, ack, m_seq) : m_selector->nmra(m_s, req, ack, m_seq);
    m_wasIndex = true;
    m_qsiTarget = qsi ? m_selector->qsiTarget() : 0;
    emit cellsChanged();
    m_indexLast = step.last;
    // A cell the catalogue gives no address for is not written: the run stops there.
    if (step.command.isEmpty() ||
        !m_track.send(step.command, onTick([this](const ProgReply &r) { onIndexReply(r); }))) {
        // The selection is reset so the next run starts it afresh.
        m_selector->reset();
        onCvReply(ProgReply{false, true, 0, 0, !step.command.isEmpty()});
    }
}

void ProgramRun::onIndexReply(const ProgReply &r)
{
    // The command that wrote the CV is judged like any single write.
    if (m_indexLast) {
        onCvReply(r);
        return;
    }
    // A failed selection step fails the cell. A cancelled step restores the cell, clears the
    // selection cells and leaves the track.
    if (r.fail || m_cancel) {
        // A page selection that failed or was cancelled starts afresh in the next run.
        m_selector->reset();
        if (r.fail) {
            onCvReply(r);
            return;
        }
        m_s.grids.setColour(m_sentGrid, m_sentK, m_colourBefore);
        clearPageSelectionCells();
        m_wasIndex = false;
        emit cellsChanged();
        leave(Outcome::Cancelled);
        return;
    }
    // The answer is passed on to the selector's next step. Only the main track needs the pause
    // here.
    m_pendingAck = r.ack;
    if (options.main) {
        m_phase = Phase::MainPause;
        later(m_pacing.interval, &ProgramRun::indexNext);
    } else {
        indexNext();
    }
}

void ProgramRun::indexNext()
{
    // Any timed step may find the link gone; it ends as failed, not by leaving the track.
    if (!stillConnected()) {
        finish(Outcome::Failed);
        return;
    }
    m_phase = Phase::Writing;
    sendIndexStep(m_pendingAck);
}

void ProgramRun::clearPageSelectionCells()
{
    // The cells of the CVs that selected the page go back to plain once the CV's own result is in.
    auto plain = [this](int cv) {
        // Only CVs 1..256 have cells here: CV 200 is grid 1, position 72. A QSI target of 0 is
        // skipped.
        if (cv >= 1 && cv <= 256)
            m_s.grids.setColour(cv > 128 ? 1 : 0, cv > 128 ? cv - 128 : cv, CvGrids::Normal);
    };
    if (m_s.profile() == u'3') {
        plain(49);
        plain(50);
        plain(m_qsiTarget);
    } else {
        plain(31);
        plain(32);
    }
    emit cellsChanged();
}
