// The tutorial window "Start-Up Tutorial": the page of the current step, the step number, Back, Next, Index,
// More Info, Close Window and "Do not display at start-up", and over the page the Index's sections with
// Continue and the frame that asks the user to wait while a section is prepared. It stays above the other
// windows. A thin view of TutorialTour: it draws the tour's controls and passes the clicks on.
#pragma once

#include "tutorial/TutorialTour.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextBrowser;

class frmTutorial : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        std::function<void()> emergencyStop;    // the Pause key
        std::function<void(bool)> noShowTicked; // the box was ticked or cleared
    };

    frmTutorial(TutorialTour &tour, const QString &pagesDir, Services services, QWidget *parent = nullptr);

    QCheckBox *chkNoDisplay() const { return m_noDisplay; }
    QPushButton *button(const QString &name) const;
    QRadioButton *optIndexSel(int index) const { return m_options[size_t(index)]; }
    QTextBrowser *rtxStartHelp() const { return m_page; }
    QLabel *lblTutorPage() const { return m_label; }
    QLabel *lblTutorNotice() const { return m_notice; }
    QFrame *fraIndex() const { return m_index; }
    QFrame *fraWaitIndex() const { return m_wait; }
    // The page shown, as its file name.
    QString pageShown() const { return m_pageName; }

    // Draws the tour's controls.
    void render();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPageFile(const QString &name);

    TutorialTour &m_tour;
    QString m_pagesDir;
    Services m_services;
    QString m_pageName;
    QTextBrowser *m_page = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_notice = nullptr;
    QCheckBox *m_noDisplay = nullptr;
    QPushButton *m_back = nullptr, *m_next = nullptr, *m_indexButton = nullptr, *m_help = nullptr, *m_close = nullptr,
                *m_continue = nullptr;
    QFrame *m_index = nullptr;
    QFrame *m_wait = nullptr;
    std::array<QRadioButton *, tutorial::kSections> m_options{};
};
