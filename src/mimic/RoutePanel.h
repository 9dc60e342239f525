// The route panel of one diagram window: the location offered by the last press, the start, via and end
// taken, the direction of travel, Find Route / Run Route, Close, and the route number with Save Route. A thin
// view: every button goes to the route finder, which owns the route and sets the panel's controls.
#pragma once

#include "mimic/MimicCornerPanel.h"

class QLabel;
class QLineEdit;
class QPushButton;

class RoutePanel : public MimicCornerPanel
{
    Q_OBJECT
public:
    // 3000 x 3540 twips: the least size.
    static constexpr int PanelWidth = 200, PanelHeight = 236;
    enum class Result { None, Failed, Found };

    explicit RoutePanel(QWidget *parent);

    QLineEdit *txtSelected = nullptr, *txtRouteStart = nullptr, *txtRouteVia = nullptr, *txtRouteEnd = nullptr,
              *txtRouteNum = nullptr;
    QPushButton *cmdRouteStart = nullptr, *cmdRouteVia = nullptr, *cmdRouteEnd = nullptr, *cmdFindRoute = nullptr,
                *cmdCloseRoute = nullptr, *cmdSaveRoute = nullptr;
    QPushButton *cmdRteDirn[2] = {};
    QLabel *lblSelected = nullptr, *lblSaveRoute = nullptr, *imgFound = nullptr;

    // The green arrow marks the chosen direction.
    void showDirection(bool east);
    void showResult(Result r);
    Result result() const { return m_result; }

signals:
    void startClicked();
    void viaClicked();
    void endClicked();
    void directionClicked(int index);
    void findClicked();
    void closeClicked();
    void saveClicked();
    // The route number box: Enter or leaving it.
    void routeNumberDone();
    // A key released in the route number box (the text already cut to its last three digits).
    void routeNumberKeyUp();
    void arrangeKey(QChar key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Result m_result = Result::None;
};
