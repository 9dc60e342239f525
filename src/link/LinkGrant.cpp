/*
 * Turns the link's grant of its polls into a call on the window's own event loop: the hold is
 * shared so the queued call can carry it, and a QPointer drops the answer once the window is gone.
 * whenGranted stores a granted hold in the caller's variable and picks one of two callbacks;
 * whenMemoryTurn chains three waits (transfer end, grant, memory turn) and answers empty as soon
 * as one fails.
 */
#include "link/LinkGrant.h"

#include "link/CommandServer.h"
#include "link/LinkController.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

void whenLinkGranted(LinkController &link, QObject *context, std::function<void(PollGate::Hold)> answered)
{
    QPointer<QObject> guard(context);
    link.requestHold([guard, answered = std::move(answered)](PollGate::Hold hold) {
        if (!guard)
            return;
        // Shared, because the queued call is copied and a hold is not.
        auto kept = std::make_shared<PollGate::Hold>(std::move(hold));
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, answered, kept] {
                // Checked again, since the window may be destroyed between posting and running.
                if (guard)
                    answered(std::move(*kept));
            },
            Qt::QueuedConnection);
    });
}

void whenGranted(LinkController &link, QObject *context, PollGate::Hold &kept, std::function<void()> granted,
                 std::function<void()> refused)
{
    whenLinkGranted(link, context,
                    [&kept, granted = std::move(granted), refused = std::move(refused)](PollGate::Hold hold) {
                        if (!hold) {
                            refused();
                            return;
                        }
                        kept = std::move(hold);
                        granted();
                    });
}

void whenMemoryTurn(LinkController &link, QObject *context, bool serverAccess,
                    std::function<void(PollGate::Hold, MemoryTurn)> answered)
{
    link.whenNoTransfer(context, [&link, context, serverAccess, answered = std::move(answered)](bool ended) {
        if (!ended) {
            answered({}, {});
            return;
        }
        whenLinkGranted(link, context, [&link, context, serverAccess, answered](PollGate::Hold hold) {
            if (!hold) {
                answered({}, {});
                return;
            }
            auto kept = std::make_shared<PollGate::Hold>(std::move(hold));
            link.awaitMemoryTurn(context, serverAccess, [answered, kept](MemoryTurn turn) {
                // Without a turn the hold is released here, so the caller receives two empty
                // values.
                if (!turn)
                    kept->release();
                answered(std::move(*kept), std::move(turn));
            });
        });
    });
}
