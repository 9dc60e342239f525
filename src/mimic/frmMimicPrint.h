// The print and image-save panel of a diagram window: destination (image file or printer), page size and
// printer. Print captures the window and prints it landscape, scaled to 0.8 of the page, or saves it as a
// BMP or PNG image.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class frmMimic;

class frmMimicPrint : public QWidget
{
    Q_OBJECT
public:
    explicit frmMimicPrint(frmMimic &window);

    // Prints an image on a printer set up as the panel says (landscape, the chosen paper size).
    // False when the printer (or the PDF file) could not take the page.
    static bool PrintMimicPicture(QPrinter &printer, const QImage &picture, bool a4);
    // The proposed name of an image of diagram n saved on `date`, without extension.
    static QString proposedImageName(int n, const QDate &date);

    QRadioButton *optImage() const { return m_image; }
    QRadioButton *optPrinter() const { return m_printer; }
    QRadioButton *optA4() const { return m_a4; }
    QComboBox *cboPrinters() const { return m_printers; }
    void cmdPrintMimic_Click();

signals:
    void cancelled();

private:
    void destinationChanged();

    frmMimic &m_window;
    QRadioButton *m_image, *m_printer, *m_a4, *m_letter;
    QComboBox *m_printers;
    QLabel *m_lblSelectPrinter = nullptr;
    QPushButton *m_print;
};
