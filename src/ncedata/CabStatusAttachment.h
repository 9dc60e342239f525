// Attaches the hand-held cab and AIU status window to the program: NCE > Handheld Cab / AIU Status opens it
// (once the link grants exclusive use), its entry follows the connection (a station whose memory can be read),
// and the engines' page reads and writes reach the window while it is open.
#pragma once

#include <QObject>
#include <QPointer>

class LinkAttach;
class MainWindowHost;
class MorvaneState;
class Settings;
class frmNCEHandSetup;

class CabStatusAttachment : public QObject
{
    Q_OBJECT
public:
    CabStatusAttachment(MainWindowHost &window, MorvaneState &state, LinkAttach &link, Settings &settings,
                        QObject *parent = nullptr);
    ~CabStatusAttachment() override;

    void mnuNCESetupHCab_Click();
    frmNCEHandSetup *window() const;
    // The link's grant is being waited for.
    bool opening() const { return m_opening; }

private:
    void showEntries();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkAttach &m_link;
    Settings &m_settings;
    QPointer<frmNCEHandSetup> m_form;
    bool m_opening = false;
};
