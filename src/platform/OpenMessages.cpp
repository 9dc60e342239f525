#include "platform/OpenMessages.h"

OpenMessages::OpenMessages(QObject *window) : QObject(window) { setObjectName(QStringLiteral("openMessages")); }

OpenMessages &OpenMessages::of(QObject *window)
{
    if (auto *count = window->findChild<OpenMessages *>(QStringLiteral("openMessages"), Qt::FindDirectChildrenOnly))
        return *count;
    return *new OpenMessages(window);
}

void OpenMessages::whenNone(std::function<void()> act)
{
    if (m_open == 0) {
        act();
        return;
    }
    m_waiting.push_back(std::move(act));
}

OpenMessages::Hold::Hold(OpenMessages &count) : m_count(&count) { ++count.m_open; }

OpenMessages::Hold::~Hold()
{
    if (!m_count || --m_count->m_open > 0)
        return;
    for (auto &act : std::exchange(m_count->m_waiting, {}))
        act();
}
