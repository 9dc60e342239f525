// The decoder feature pages of the CV editor window: the speed page with its two graphic speed-table editors
// (shown in the grid's place), the function mapping page and the SUSI page. Every control edits the editor's
// working copy through the features functions; the editor then shows the changed cells and marks.
#pragma once

#include "core/clsItem.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SpeedTableView;
class frmConfigVars;
namespace outputlinks {
class Page;
struct Message;
} // namespace outputlinks

class FeaturePages : public QObject
{
    Q_OBJECT
public:
    explicit FeaturePages(frmConfigVars &editor);
    ~FeaturePages() override;

    QWidget *speedPage() const { return m_speedPage; }
    QWidget *functionPage() const { return m_functionPage; }
    QWidget *susiPage() const { return m_susiPage; }
    // The NCE Light-It page, the parameters tab of a Light-It accessory.
    QWidget *lightItPage() const { return m_lightItPage; }
    void paintLightIt();
    // The output names page of a manual accessory or one programmed on the main track.
    QWidget *namesPage() const { return m_namesPage; }
    bool namesOffered() const;
    void paintNames();
    // The Names tab selected: every link-name box cleared, "Program CVs" off.
    void namesTabShown();
    // Update Item's link step for an accessory that is not a Light-It.
    void completeLinks(std::vector<clsItem> &list);
    // Update Item: a name, link number or direction typed and not yet validated is applied first.
    void applyPendingNames();
    // The factory default set into the working copy, the page repainted and the item marked.
    void SetLightItDefaults();
    // The two speed-table frames, laid where the grid lies.
    QWidget *speedTables() const { return m_tables; }

    // Repaints every control from the working copy (no handler runs meanwhile).
    void paint();
    // A change of the editor's page: both speed-table frames hidden, the table buttons back on.
    void pageChanged();
    // The SUSI page's description list: 2 for Sound, 3 for Function and Features.
    int susiDescList() const;

    // Opens a speed-table editor (0 full, 1 three-step), as its button does.
    void cmdDefSpTb_Click(int index);
    void Select28SpdTbl(bool reveal);
    void DemoFunctnMap(bool change);
    int iSpTblOpen() const { return m_spTblOpen; }
    int iSpTblMidStep() const { return m_midStep; }
    SpeedTableView *table(int index) const { return index == 0 ? m_full : m_three; }
    // A mouse release over a function page box: group 0 mapping, 1 consist address, 2 alternate power.
    void functionBoxToggled(int group, int index, bool on);
    void functionBoxReleased(int group, int index);

private:
    QWidget *buildSpeedPage();
    QWidget *buildTables();
    QWidget *buildFunctionPage();
    QWidget *buildSusiPage();
    QWidget *buildLightItPage();
    QWidget *buildNamesPage();
    void paintNameRows();
    void showLinkMessage(const std::optional<outputlinks::Message> &m);
    // The user left a box of the names page (or pressed Enter in it).
    void nameLeft(int n);
    void linkLeft(int n);
    void dirLeft(int n);
    // The value boxes' shared behaviour: digits only, the last three kept, 0-255, Enter validates.
    void byteBox(QLineEdit *box, const QString &error, const std::function<bool(int)> &store);
    void edited();

    void threeStepButton(int index);
    void fullButton(int index);
    void closeTables();
    void paintThreeStep();
    void paintFull();
    void applyThreeStepMarks();
    bool fullMatches(int k) const;

    void selectFunction(int index);
    void paintFunctionGroups();
    void paintMapping();
    int selectedFunction() const;

    void susiRangeClicked(int index);
    void susiSelectClicked(int index);
    void fillSusi();

    void cmdViewAspect_Click();
    void aspectSelected(int row);
    void moveAspectRow(bool down);
    void cmdResetLiteIt_Click();

    frmConfigVars &m_ed;
    QWidget *m_speedPage = nullptr;
    QWidget *m_functionPage = nullptr;
    QWidget *m_susiPage = nullptr;
    QWidget *m_tables = nullptr;
    QWidget *m_lightItPage = nullptr;
    QWidget *m_namesPage = nullptr;

    QButtonGroup *m_steps = nullptr;
    std::array<QLineEdit *, 8> m_txtSpdAdj{};
    std::array<QPushButton *, 2> m_cmdDefSpTb{};
    std::array<QGroupBox *, 2> m_fraDefSpTb{};
    SpeedTableView *m_full = nullptr;
    SpeedTableView *m_three = nullptr;
    QLineEdit *m_txtSpTab28 = nullptr;
    QLineEdit *m_txtSpTab03 = nullptr;
    int m_spTblOpen = 0;
    int m_midStep = 13;

    QButtonGroup *m_optFnOPCn = nullptr;
    std::array<std::array<QCheckBox *, 14>, 3> m_fnBoxes{};

    QButtonGroup *m_optSURange = nullptr;
    QButtonGroup *m_optSUSelect = nullptr;
    std::array<QLineEdit *, 2> m_txtSUSIdent{};
    std::array<std::array<QLineEdit *, 16>, 3> m_susiBoxes{};
    std::array<QGroupBox *, 3> m_fraSUOutVal{};

    bool m_painting = false;
    QButtonGroup *m_optLiteMode = nullptr;
    QPushButton *m_cmdResetLiteIt = nullptr;
    QGroupBox *m_fraLiteEffect = nullptr;
    std::array<QLabel *, 3> m_lblEffectLED{};
    std::array<QComboBox *, 6> m_cboLiteEffect{};
    std::array<QLineEdit *, 3> m_txtLiteBright{};
    QPushButton *m_cmdViewAspect = nullptr;
    QPushButton *m_cmdAspMoveUp = nullptr;
    QPushButton *m_cmdAspMoveDn = nullptr;
    QLabel *m_lblMoveUp = nullptr;
    QLabel *m_lblMoveDn = nullptr;
    QWidget *m_pbxSigAspect = nullptr;
    QTableWidget *m_lstSigAspect = nullptr; // aspects 0-15, each number beside its row
    QTableWidget *m_lstSigHard = nullptr;   // aspects 30 and 31

    struct NameRow {
        QLineEdit *address = nullptr, *linked = nullptr, *dir = nullptr, *name = nullptr;
        QCheckBox *linkName = nullptr;
    };
    std::array<NameRow, 8> m_nameRows{};
    std::unique_ptr<outputlinks::Page> m_links;
};
