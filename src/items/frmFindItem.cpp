/*
 * Builds the modeless Find Item dialog over an ItemListController. The search itself lives in
 * m_finder. After each change the dialog passes it the text, the two field boxes and the
 * direction, then takes back the Find button's caption and enabled state and the Cancel caption.
 * The text starts from the controller's sFindText and is stored back there by quit. Both quit and
 * closing the window delete the dialog later.
 */
#include "items/frmFindItem.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "items/ItemListController.h"
#include "platform/SelectOnFocus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

frmFindItem::frmFindItem(ItemListController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_finder(controller)
{
    setObjectName(QStringLiteral("frmFindItem"));
    setWindowTitle(QStringLiteral("Find Item"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::FindItem);
    // The dialog has no minimize or maximize buttons.
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    setModal(false);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtFindText"));
    m_text->setPlaceholderText(QStringLiteral("Enter text/number to find in Item Descr'n/Address"));
    m_text->setAccessibleName(QStringLiteral("Text to Find"));
    SelectOnFocus::install(m_text);
    // Both fields are searched by default, and the default direction is down.
    m_fields[0] = new QCheckBox(QStringLiteral("Search Item Descriptions"), this);
    m_fields[1] = new QCheckBox(QStringLiteral("Search Item Addresses"), this);
    m_dirn[0] = new QRadioButton(QStringLiteral("Search Up"), this);
    m_dirn[1] = new QRadioButton(QStringLiteral("Search Down"), this);
    m_go = new QPushButton(QStringLiteral("Find"), this);
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_go->setObjectName(QStringLiteral("cmdGoFind"));
    m_quit->setObjectName(QStringLiteral("cmdFindQuit"));
    for (int i = 0; i < 2; ++i) {
        m_fields[i]->setObjectName(QStringLiteral("chkSearchField%1").arg(i));
        m_fields[i]->setChecked(true);
        m_dirn[i]->setObjectName(QStringLiteral("optDirn%1").arg(i));
    }
    m_dirn[1]->setChecked(true);
    // Enter in the text runs one search (below); a default button would run a second one.
    m_go->setAutoDefault(false);
    m_quit->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_text, 0, 0, 1, 2);
    grid->addWidget(m_fields[0], 1, 0);
    grid->addWidget(m_dirn[0], 1, 1);
    grid->addWidget(m_fields[1], 2, 0);
    grid->addWidget(m_dirn[1], 2, 1);
    grid->addWidget(m_go, 3, 0);
    grid->addWidget(m_quit, 3, 1);

    m_finder.start();
    // The signals are connected only below, so this setText fires nothing. That is why the finder
    // is given the text directly on the next line.
    m_text->setText(controller.state().sFindText);
    m_finder.text = m_text->text();

    // The connections come after the initial values are set, so the setChecked calls above do not
    // run optionsChanged during construction.
    connect(m_go, &QPushButton::clicked, this, &frmFindItem::find);
    connect(m_quit, &QPushButton::clicked, this, &frmFindItem::quit);
    // Typing only enables the search again: selecting the text here would make every key replace the last.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_finder.text = t;
        readOptions();
    });
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        // Enter does nothing while the Find button is disabled.
        if (m_go->isEnabled())
            find();
    });
    for (int i = 0; i < 2; ++i) {
        connect(m_fields[i], &QCheckBox::toggled, this, &frmFindItem::optionsChanged);
        // Switching direction toggles both radio buttons. Only the one turned on acts, so the
        // options are read once per switch.
        connect(m_dirn[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optionsChanged();
        });
    }
    showState();
}

void frmFindItem::readOptions()
{
    m_finder.searchDescriptions = m_fields[0]->isChecked();
    m_finder.searchAddresses = m_fields[1]->isChecked();
    m_finder.bSearchDown = m_dirn[1]->isChecked();
    // The finder is told of the change only after all three options are in place.
    m_finder.settingsChanged();
    showState();
}

void frmFindItem::optionsChanged()
{
    readOptions();
    // Back to the text with it selected, so that a new search text replaces the old one.
    m_text->setFocus();
    m_text->selectAll();
}

void frmFindItem::find()
{
    // The text is taken again just before searching, so the finder uses exactly what the box
    // holds.
    m_finder.text = m_text->text();
    m_finder.findNext();
    showState();
}

void frmFindItem::showState()
{
    m_go->setText(m_finder.goCaption());
    m_go->setEnabled(m_finder.goEnabled());
    m_quit->setText(m_finder.quitCaption());
}

void frmFindItem::quit()
{
    hide();
    // The text is kept in the controller's state, so the next dialog opens with it.
    m_controller.state().sFindText = m_text->text();
    if (parentWidget()) {
        parentWidget()->raise();
        parentWidget()->activateWindow();
    }
    // deleteLater is used because quit runs inside this dialog's own signal or key handler.
    deleteLater();
}

void frmFindItem::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through quit, so the text is saved. QDialog's own Escape handling would only
    // reject the dialog.
    if (event->key() == Qt::Key_Escape) {
        quit();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFindItem::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar deletes the dialog but does not store the text.
    deleteLater();
    QDialog::closeEvent(event);
}
