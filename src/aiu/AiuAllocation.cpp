#include "aiu/AiuAllocation.h"

#include "core/MorvaneState.h"
#include "core/state/TurnoutWrites.h"
#include "link/AiuReport.h"
#include "core/state/BlockWrites.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "core/TextFormat.h"
#include "core/CommonTexts.h"

#include <QFileInfo>

namespace {


QString refusalText()
{
    return QStringLiteral("Unable to Load AIU Allocation File     ") + TextFormat::CrLf + TextFormat::CrLf +
           QStringLiteral("Selected File is Incorrect or Corrupt    ");
}

// The message of a file-layer failure code, as every file button of the allocation shows it, and why.
void showFailure(MessageService &messages, int code, const QString &reason = {})
{
    const FileErrorMessage m = fileErrorMessage(code, AiuAllocation::fileErrorWording(false));
    messages.MsgBoxCentre(reason.isEmpty() ? m.text : m.text + TextFormat::CrLf + TextFormat::CrLf + reason, Msg::Exclamation, m.title);
}

} // namespace

AiuAllocation::AiuAllocation(MorvaneState &state, Settings &settings) : m_ms(state), m_settings(settings) {}

FileErrorWording AiuAllocation::fileErrorWording(bool saving)
{
    return {saving, true, saving ? QStringLiteral("Save Error") : QStringLiteral("Load Error"),
            QStringLiteral("Address / Data Error in Backup File - Error "), QStringLiteral("Incorrect File Format")};
}

QString AiuAllocation::fileNamePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void AiuAllocation::switchAutoLoadOff(AutoLoadIndicator &indicator, bool resetTip)
{
    m_ms.aiuOwned().bAutoLoadAIU = false;
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("AIULoadAuto"), QStringLiteral("0"));
    indicator.showAutoLoad(false);
    if (resetTip)
        indicator.setAutoLoadToolTip(QStringLiteral("Auto Load AIU Allocation"));
}

bool AiuAllocation::LoadAIUAllocation(const QString &allocFile, MessageService &messages, AutoLoadIndicator &indicator)
{
    auto fail = [&](int code, const QString &reason = {}) {
        if (m_ms.aiu().bStartAIUAuto)
            switchAutoLoadOff(indicator);
        if (code == 0)
            messages.MsgBoxCentre(refusalText(), Msg::Exclamation, QStringLiteral("AIU Allocation Load Error"));
        else
            showFailure(messages, code, reason);
        m_ms.aiuOwned().bStartAIUAuto = false;
        return false;
    };
    const CheckedRead file = checkedfile::read(allocFile, checkedfile::kAllocationMax);
    if (!file.ok())
        return fail(file.errorNumber, file.errorNumber == 53 ? QString() : file.reason);
    const aiu::ParseResult parsed = aiu::parseAllocation(file.bytes);
    if (!parsed.ok())
        return fail(parsed.error.code());

    makeCurrent(*parsed.value, allocFile);
    m_ms.aiuOwned().bAIUAllocLoaded = true;
    if (m_ms.aiu().bStartAIUAuto) {
        m_ms.aiuOwned().bAutoLoadAIU = true;
        m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("AIULoadAuto"), QStringLiteral("1"));
        indicator.showAutoLoad(true);
        indicator.setAutoLoadToolTip(
            QStringLiteral("Loaded - ") +
            fileNamePart(m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), QStringLiteral("None"))));
    }
    m_ms.aiuOwned().bStartAIUAuto = false;
    return true;
}

void AiuAllocation::writeInput(int a, int i, qint16 word)
{
    m_ms.aiuOwned().AIUInputs[size_t(a)][size_t(i)] = word;
    const int ref = a * 16 + i;
    const int n = aiu::wordNumber(word);
    if (aiu::isBlockWord(word)) {
        m_ms.aiuOwned().AIUInputStates[size_t(a)][size_t(i)] = QStringLiteral("E");
        if (n == 0)
            return;
        // The on-a-mimic flag belongs to the mimic panel and stays; the occupied flag waits for the next report.
        BlockWrites(m_ms).setSensingInput(n, ref);
        return;
    }
    m_ms.aiuOwned().AIUInputStates[size_t(a)][size_t(i)] = QStringLiteral("N");
    if (n == 0)
        return;
    if (n >= 3000 && n - 3000 < MorvaneState::Turnouts)
        TurnoutWrites(m_ms).setSecondLegSensingInput(n - 3000, ref);
    else if (n < MorvaneState::Turnouts)
        TurnoutWrites(m_ms).setSensingInput(n, ref);
}

void AiuAllocation::makeCurrent(const aiu::ParsedAllocation &records, const QString &file)
{
    m_ms.aiuOwned().AIUAllocated.fill(0);
    for (auto &a : m_ms.aiuOwned().AIUInputs)
        a.fill(0);
    iAIUAllocCount = 0;
    for (const aiu::AllocationRecord &r : records.records) {
        for (int i = 0; i < aiu::kInputs; ++i) {
            const qint16 w = r.words[size_t(i)];
            if (aiu::wordNumber(w) != 0) // an unused input of a later record leaves an earlier one's value
                writeInput(r.address, i, w);
        }
        m_ms.aiuOwned().AIUAllocated[size_t(r.address)] = int16_t(r.address);
        ++iAIUAllocCount;
    }
    m_ms.aiuOwned().sAIUAllocFile = file;
    reportInputsAgain();
}

void AiuAllocation::makeCurrent(const std::array<qint16, aiu::kAddresses> &allocated, const aiu::AllInputs &inputs,
                                int count, const QString &file)
{
    for (int a = 0; a < aiu::kAddresses; ++a) {
        m_ms.aiuOwned().AIUAllocated[size_t(a)] = allocated[size_t(a)];
        for (int i = 0; i < aiu::kInputs; ++i)
            writeInput(a, i, inputs[size_t(a)][size_t(i)]);
    }
    iAIUAllocCount = count;
    m_ms.aiuOwned().sAIUAllocFile = file;
    m_ms.aiuOwned().bAIUAllocLoaded = true;
    reportInputsAgain();
}

void AiuAllocation::reportInputsAgain()
{
    // A detected AIU's record loses its "reported" mark, so its next report, forced or not, applies every input
    // against the new allocation: a block that was already occupied shows at once, not at its next change.
    clearAiuReportMarks(m_ms);
}
