// F1 opens the help page of the window the user is in. A window (or a panel inside it) carries its help topic
// as a property, or a source that gives the topic of the moment (a window whose page changes as the user goes on);
// F1 takes the nearest one from the control with the focus up to its window, and the contents when the window has
// none. An application-wide filter, so that every window answers F1 without code of its own.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

class HelpKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit HelpKeyFilter(std::function<void(int topic)> showTopic, QObject *parent = nullptr);

    static void setHelpContext(QWidget *widget, int topic);
    // F1 in `widget` opens the topic `topic` gives when the key is pressed.
    static void setHelpSource(QWidget *widget, std::function<int()> topic);
    // The topic F1 opens from this control: its own, or that of the nearest container up to its window (for a
    // file dialog without one, that of the window asking for the file); 0 none.
    static int helpContextOf(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_showTopic;
};
