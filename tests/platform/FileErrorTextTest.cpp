/*
 * Checks that fileErrorMessage turns an error number into a message text and title according to a
 * wording. Each number falls into an access group, a device group or neither. Under the load
 * wording the access text is led by "Error N", while under the save wording the device text adds
 * "or Disk Full". A number in neither group gets the wording's own prefix followed by the number,
 * under a title of its own.
 */
#include "platform/FileErrorText.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// The two wordings differ in both flags and in their titles and unknown-number prefixes.
const FileErrorWording kLoad{false, true, QStringLiteral("Load Error"),
                             QStringLiteral("Unanticipated Open Error Code "), QStringLiteral("Program Error")};
const FileErrorWording kSave{true, false, QStringLiteral("Save Error"),
                             QStringLiteral("Unanticipated Save As Error Code "), QStringLiteral("Program Error")};

struct Case {
    int number;
    const FileErrorWording *wording;
    const char *text;
    const char *title;
};

} // namespace

TEST(FileErrorText, EachNumberGetsItsGroupsTextInTheCommandsWording)
{
    const Case cases[] = {
        {52, &kLoad, "Error 52\r\nBad Filename or Cannot Access Selected File", "Load Error"},
        {76, &kLoad, "Error 76\r\nBad Filename or Cannot Access Selected File", "Load Error"},
        {75, &kSave, "Bad Filename or Cannot Access Selected File", "Save Error"},
        {57, &kLoad, "Device I/O Error", "Load Error"},
        {71, &kSave, "Device I/O Error or Disk Full", "Save Error"},
        {53, &kLoad, "Unanticipated Open Error Code 53", "Program Error"},
        {53, &kSave, "Unanticipated Save As Error Code 53", "Program Error"},
        {0, &kLoad, "Unanticipated Open Error Code 0", "Program Error"},
    };
    for (const Case &c : cases) {
        const FileErrorMessage m = fileErrorMessage(c.number, *c.wording);
        EXPECT_EQ(m.text, QString::fromLatin1(c.text)) << c.number;
        EXPECT_EQ(m.title, QString::fromLatin1(c.title)) << c.number;
    }
}

TEST(FileErrorText, OnlyTheListedNumbersCountAsAccessOrDeviceFaults)
{
    const QList<int> access{52, 54, 55, 58, 59, 74, 75, 76};
    const QList<int> device{57, 61, 62, 63, 67, 68, 70, 71};
    // Sweeps every number from 0 to 100 with the save wording, so moving a number into or out of
    // either group changes a result here.
    for (int n = 0; n <= 100; ++n) {
        const QString text = fileErrorMessage(n, kSave).text;
        if (access.contains(n))
            EXPECT_EQ(text, QStringLiteral("Bad Filename or Cannot Access Selected File")) << n;
        else if (device.contains(n))
            EXPECT_EQ(text, QStringLiteral("Device I/O Error or Disk Full")) << n;
        else
            EXPECT_EQ(text, QStringLiteral("Unanticipated Save As Error Code %1").arg(n)) << n;
    }
}
