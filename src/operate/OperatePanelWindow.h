#pragma once

#include "platform/MessageService.h"

#include <QCloseEvent>
#include <QRect>
#include <QStringList>
#include <QWidget>

class OperateHost;
class QKeyEvent;

// The window side that the operate panels share: a titled window that frees itself when closed (once no message of
// its own is open), the panel's
// compact font and fixed size in twips, and the closing that asks whether changed options update the item.
class OperatePanelWindow : public QWidget
{
    Q_OBJECT
public:
    // Set by the program's exit: the closing then asks without taking the link.
    void setShuttingDown(bool on) { m_shuttingDown = on; }

    // The key of the panels' key tables: the digits 0-9 of the main keyboard by the key pressed, whatever Shift
    // makes of it (Shift+1 is the 1 key), so that a press and its release name the same key; every other key as
    // it stands.
    static int tableKey(const QKeyEvent *e);

protected:
    OperatePanelWindow(OperateHost &host, MessageService &messages, Qt::WindowFlags extraFlags, QWidget *parent);

    // The panel's controls take their designed places (twips) in this layout; its inside is the designed size.
    void setPanelSize(int widthTwips, int heightTwips);

    // A key the focused control leaves is offered to each of its parents in turn, and the panel watches them all
    // (key preview): true only where the key first arrives, so that the panel acts on it once.
    bool firstKeyDelivery(const QObject *watched) const;

    // Closes the panel's model once; when its options changed, the user chooses whether they update the item.
    template <typename Model>
    void closeAskingUpdate(QCloseEvent *e, Model &model, const QString &question)
    {
        if (m_closed) {
            e->accept();
            return;
        }
        // A second close while the question is open (a timer, an assistive tool) waits for its answer.
        if (m_askingUpdate) {
            e->ignore();
            return;
        }
        m_askingUpdate = true;
        const bool update = model.optionsChanged() && askUpdate(question, Model::updateTitle(windowTitle()));
        m_askingUpdate = false;
        model.close(update);
        m_closed = true;
        e->accept();
    }

    // Every message of the panel: the panel outlives the box's own loop.
    Msg::Answer ask(const QString &text, Msg::Style style, const QString &title);
    // Names the panel's commands that the station never confirmed (the link was lost, the queue emptied), one
    // line each with what became of it, once the handler that learnt of them has returned; nothing once the
    // panel has closed.
    void reportNotSent(const QStringList &lines);
    bool event(QEvent *e) override;

    OperateHost &m_host;
    MessageService &m_messages;
    bool m_shuttingDown = false;
    bool m_closed = false;

private:
    bool m_askingUpdate = false;
    bool m_freeing = false;
    bool askUpdate(const QString &question, const QString &title);
};
