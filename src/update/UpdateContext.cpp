/*
 * Gives the windows three services with test seams: opening a URL on the desktop, asking the link
 * for exclusive use, and building the check-log query once the user's consent is known.
 */
#include "update/UpdateContext.h"

#include "core/MorvaneState.h"
#include "platform/MessageService.h"
#include "update/CheckLogQuery.h"
#include "update/UpdateServer.h"

#include <QDesktopServices>
#include <QTimer>

bool UpdateContext::open(const QUrl &url) const { return openUrl ? openUrl(url) : QDesktopServices::openUrl(url); }

void UpdateContext::askLink(QObject *context, std::function<void(PollGate::Hold)> answered) const
{
    if (requestLinkHold) {
        requestLinkHold(context, std::move(answered));
        return;
    }
    // Without a hook the answer still comes later, as an empty hold queued on context, so callers
    // see the same order with or without a link.
    QTimer::singleShot(0, context, [answered = std::move(answered)] { answered({}); });
}

std::optional<QString> UpdateContext::agreedCheckLogQuery(MessageService &messages, const QString &accessType) const
{
    const SystemDetails details = SystemDetails::forCheckLog(version, state.link(), settings);
    DetailsConsent consent = detailsConsent(settings);
    if (consent == DetailsConsent::NotAsked) {
        // section(..., 1) drops the summary's first line and keeps all lines after it.
        const QString lines = SupportSummary(QString(), details).section(QLatin1Char('\n'), 1);
        const bool agreed =
            messages.MsgBoxCentre(
                QStringLiteral("Each check for updates can tell the maker's web host that a check was made, with "
                               "these details of this computer:\n\n") +
                    lines +
                    QStringLiteral("\n\nMay Morvane send them? Without them the check still runs.\n(This is asked "
                                   "once; the answer is kept as Update/SendDetails in the settings.)"),
                Msg::YesNo | Msg::Question, QStringLiteral("Check for Updates")) == Msg::Yes;
        // The answer is stored before it is used, so the box comes up again only while SendDetails
        // is neither Yes nor No.
        saveDetailsConsent(settings, agreed);
        consent = agreed ? DetailsConsent::Agreed : DetailsConsent::Refused;
    }
    if (consent != DetailsConsent::Agreed)
        return std::nullopt;
    return BuildCheckLogQuery(accessType, details);
}
