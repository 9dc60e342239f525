// The controls of the accessory pages of the CV editor: the parameters page (tab 1 of an accessory) and the
// address page "Addrs" (tab 2 while the decoder is programmed on the main track).
#pragma once

#include "cveditor/AccessoryPages.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

struct AccessoryWidgets {
    // Parameters page.
    QWidget *paramPage = nullptr;
    std::array<QCheckBox *, 4> chkAccParm{};
    QCheckBox *chkAccProg = nullptr;
    QCheckBox *chkAccNCE = nullptr;
    QCheckBox *chkNCEMark2 = nullptr;
    QCheckBox *chkNCELiteIt = nullptr;
    QCheckBox *chkAccQSDD = nullptr;
    QGroupBox *fraAccAuxAct = nullptr;
    std::array<QCheckBox *, 8> chkAccAux{};
    QGroupBox *fraAccTimOn = nullptr;
    std::array<QLineEdit *, 4> txtAccTim{};
    std::array<QLabel *, 4> lblAccTim{};

    // Address page.
    QWidget *addrPage = nullptr;
    QComboBox *cboNumOutputs = nullptr;
    QGroupBox *fraAccOPAddr = nullptr;
    std::array<QLabel *, 8> lblAccOPAdd{};
    std::array<QLineEdit *, 8> txtAccOPAdd{};
    std::array<QRadioButton *, 8> optAccAdPrg{};
    QButtonGroup *optAccAdPrgGroup = nullptr;
    QCheckBox *chkSeqAddrs = nullptr;
    QGroupBox *fraNCEOptions = nullptr;
    std::array<QCheckBox *, 5> chkNCEOpts{};
    QGroupBox *fraNCETimes = nullptr;
    std::array<QLineEdit *, 3> txtNCETime{};
    std::array<QLabel *, 3> lblNCETime{};
    QPushButton *cmdProgAccsy = nullptr;

    // True while the pages are filled: the list and option handlers then do nothing.
    bool bAcsyDisplay = false;
    // The last display, for the output names page.
    acsy::View view;
};
