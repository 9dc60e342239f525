// A FileChooser that answers from a script and records every request: for tests of backups and restores.
// When the script has run out it answers as a cancelled dialog.
#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <deque>

class ScriptedFileChooser : public FileChooser
{
public:
    void answer(const QString &path) { m_answers.push_back(path); }
    QString savePath(const SaveRequest &request) override { return next(request); }
    QString openPath(const SaveRequest &request) override { return next(request); }
    const QList<SaveRequest> &asked() const { return m_asked; }

private:
    QString next(const SaveRequest &request)
    {
        m_asked.append(request);
        if (m_answers.empty())
            return {};
        QString path = m_answers.front();
        m_answers.pop_front();
        return path;
    }

    std::deque<QString> m_answers;
    QList<SaveRequest> m_asked;
};
