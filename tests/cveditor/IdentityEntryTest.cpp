// The Identity page's entries: what each address field writes into the decoder's CVs, what it refuses with
// which words, and an accessory's address by decoder, by output, run in sequence, and for a Light-It.
#include "cveditor/AccessoryPages.h"
#include "cveditor/IdentityEntry.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the blank template with only the item type changed, so every CV it checks
// starts from the template's values unless the test sets it first.
CvEditSession identityEntrySession(const QString &type)
{
    CvEditSession s;
    s.EditItem = clsItem::blankTemplate();
    s.EditItem.setItemType(type);
    return s;
}

// An accessory with output addressing (CV29 bit 6) and decoder address `decoder`.
CvEditSession outputAddressed(int decoder)
{
    // MainCV is indexed from zero, so index 28 is CV29, 0 is CV1 and 8 is CV9. 0xC0 sets bits 7
    // and 6. The decoder address is split as remainder and quotient by 64: decoder 100 gives CV1
    // 36 and CV9 1.
    CvEditSession s = identityEntrySession(clsItem::TypeAccessory);
    s.EditItem.setMainCV(28, 0xC0);
    s.EditItem.setMainCV(0, quint8(decoder % 64));
    s.EditItem.setMainCV(8, quint8(decoder / 64));
    return s;
}

// The same text is expected both when typing is refused and when a zero is refused on leaving the
// field, so it is kept once here.
const QString kAnalog = QStringLiteral("Primary Address must be between 001 and 127\r\n\r\n"
                                       "   (Setting Primary Address = 000 forces\r\n"
                                       "  Decoder to operate in Analog (DC) mode)");

} // namespace

TEST(IdentityEntry, ALocomotivesPrimaryAddressIsOneTo127WithTheAnalogWarning)
{
    CvEditSession s = identityEntrySession(clsItem::TypeLoco);
    s.EditItem.setMainCV(0, 3);
    // Typing 2, 0, 0: the third key is refused at once.
    EXPECT_FALSE(identity::typing(s, identity::Field::Primary, QStringLiteral("20")).refused());
    // "200" is above 127, so this key is refused and the field is reset to "000" rather than left
    // at "20".
    const identity::Entry typed = identity::typing(s, identity::Field::Primary, QStringLiteral("200"));
    EXPECT_EQ(typed.message, kAnalog);
    EXPECT_EQ(typed.text, QStringLiteral("000"));
    // Address 0 would run the decoder on DC: refused on leaving, CV1 kept.
    const identity::Entry zero = identity::primaryAddress(s, QStringLiteral("000"));
    EXPECT_EQ(zero.title, QStringLiteral("Entry Value Error"));
    EXPECT_EQ(zero.message, kAnalog);
    EXPECT_EQ(s.EditItem.MainCV(0), 3);
    // A refused value leaves the session unmarked, so nothing is reported as changed.
    EXPECT_FALSE(s.bCVsChanged);

    const identity::Entry five = identity::primaryAddress(s, QStringLiteral("5"));
    EXPECT_FALSE(five.refused());
    EXPECT_EQ(five.text, QStringLiteral("005"));
    EXPECT_EQ(s.EditItem.MainCV(0), 5);
    // An accepted value also colours its grid cell and sets item flags 1 and 2 to "EP".
    EXPECT_EQ(s.grids.colour(0, 1), quint32(CvGrids::Changed));
    EXPECT_EQ(s.EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));
}

TEST(IdentityEntry, AnAccessoryAddressIsTypedByDecoderOrByOutput)
{
    // Decoder addressing: 300 is CV1 44, CV9 4.
    CvEditSession s = identityEntrySession(clsItem::TypeAccessory);
    // 0x80 sets bit 7 with bit 6 clear, which is decoder addressing. 300 is 4 × 64 + 44, so CV9
    // gets 4 and CV1 gets 44.
    s.EditItem.setMainCV(28, 0x80);
    identity::Entry r = identity::primaryAddress(s, QStringLiteral("300"));
    EXPECT_EQ(r.text, QStringLiteral("0300"));
    EXPECT_EQ(s.EditItem.MainCV(0), 44);
    EXPECT_EQ(s.EditItem.MainCV(8), 4);
    r = identity::primaryAddress(s, QStringLiteral("512"));
    EXPECT_EQ(r.message,
              QStringLiteral("Accessory Address in Decoder Addressing  \r\nMode must be between 001 and 511"));
    // On refusal the field shows "0001", but the CVs keep the 300 already written.
    EXPECT_EQ(r.text, QStringLiteral("0001"));
    EXPECT_EQ(s.EditItem.MainCV(0), 44);

    // Output addressing: an output of the present group changes nothing; 2044 is decoder 511.
    s = outputAddressed(2);
    r = identity::primaryAddress(s, QStringLiteral("6"));
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.text, QStringLiteral("6"));
    EXPECT_FALSE(s.bCVsChanged);
    // 2044 is 511 × 4, the last output of decoder 511. 511 is 7 × 64 + 63, so CV9 gets 7 and CV1
    // gets 63.
    r = identity::primaryAddress(s, QStringLiteral("2044"));
    EXPECT_EQ(r.text, QStringLiteral("2044"));
    EXPECT_EQ(s.EditItem.MainCV(0), 63);
    EXPECT_EQ(s.EditItem.MainCV(8), 7);
    r = identity::primaryAddress(s, QStringLiteral("0"));
    EXPECT_EQ(r.message,
              QStringLiteral("Accessory Address in Output Addressing  \r\nMode must be between 001 and 2044"));
}

TEST(IdentityEntry, SequentialOutputsAreKeptWithinRange)
{
    // Four sequential outputs of an NCE decoder, output 1 selected: 2043 would put output 4 past 2044.
    CvEditSession s = outputAddressed(1);
    s.EditItem.setHiddenCV(acsy::ProgMain, 1);
    s.EditItem.setHiddenCV(acsy::Outputs, 4);
    s.EditItem.setHiddenCV(acsy::Sequential, 1);
    // 2043 plus three further outputs would reach 2046. The run is therefore moved down to
    // 2041–2044 and the error is still reported. 2041 is also in decoder 511, so CV1 and CV9 match
    // the previous test.
    identity::Entry r = identity::primaryAddress(s, QStringLiteral("2043"));
    EXPECT_EQ(r.title, QStringLiteral("Entry Value Error"));
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("  All Output Addresses must be between 0001 and 2044")));
    EXPECT_EQ(r.text, QStringLiteral("2041"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(acsy::outputAddress(s.EditItem, k), 2041 + k) << k;
    // Index 4 is past the four outputs and reads 0.
    EXPECT_EQ(acsy::outputAddress(s.EditItem, 4), 0);
    EXPECT_EQ(s.EditItem.MainCV(0), 63);
    EXPECT_EQ(s.EditItem.MainCV(8), 7);

    // Output 3 selected: the first outputs may not go below 1.
    s = outputAddressed(100);
    s.EditItem.setHiddenCV(acsy::ProgMain, 1);
    s.EditItem.setHiddenCV(acsy::Outputs, 4);
    s.EditItem.setHiddenCV(acsy::Sequential, 1);
    s.EditItem.setHiddenCV(acsy::SelOutput, 2);
    // SelOutput 2 is the third output. Typing 2 for it would put the first output at 0, so the run
    // is raised until it starts at 1, and the selected output shows 3.
    r = identity::primaryAddress(s, QStringLiteral("2"));
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.text, QStringLiteral("0003"));
    EXPECT_EQ(acsy::outputAddress(s.EditItem, 0), 1);
}

TEST(IdentityEntry, ALightItsAddressGoesToCv143AndCv144)
{
    CvEditSession s = outputAddressed(1);
    // Flag 6 set to 'L' marks the item as a Light-It. Its address goes to hidden CVs 2 and 10 and
    // to CV143 and CV144, while CV1 and CV9 keep decoder 1's values.
    s.EditItem.setFlagAt(6, u'L');
    s.EditItem.setHiddenCV(acsy::ProgMain, 1);
    s.EditItem.setHiddenCV(acsy::Outputs, 3);
    s.EditItem.setHiddenCV(acsy::SelOutput, 2);
    const identity::Entry r = identity::primaryAddress(s, QStringLiteral("123"));
    EXPECT_EQ(r.text, QStringLiteral("0123"));
    EXPECT_EQ(s.EditItem.HiddenCV(2), 123);
    EXPECT_EQ(s.EditItem.HiddenCV(10), 0);
    EXPECT_EQ(s.EditItem.MainCV(142), 123);
    EXPECT_EQ(s.EditItem.MainCV(143), 0);
    // This is the grid cell the Light-It write is expected to colour.
    EXPECT_EQ(s.grids.colour(1, 15), quint32(CvGrids::Changed));
    EXPECT_EQ(s.EditItem.MainCV(0), 1);
    EXPECT_EQ(s.EditItem.MainCV(8), 0);
}

TEST(IdentityEntry, ExtendedConsistAndUserIdentifiers)
{
    CvEditSession s = identityEntrySession(clsItem::TypeLoco);
    // 9999 is 0x270F. CV17 (index 16) gets 0xC0 | 0x27 = 0xE7, and CV18 gets 0x0F = 15.
    EXPECT_EQ(identity::extendedAddress(s, QStringLiteral("9999")).text, QStringLiteral("9999"));
    EXPECT_EQ(s.EditItem.MainCV(16), 0xE7);
    EXPECT_EQ(s.EditItem.MainCV(17), 15);
    EXPECT_EQ(identity::extendedAddress(s, QStringLiteral("0")).text, QStringLiteral("0000"));
    // For address 0 only the 0xC0 bits remain in CV17.
    EXPECT_EQ(s.EditItem.MainCV(16), 0xC0);
    // A fifth digit is not appended. The field keeps the last four, "2345".
    EXPECT_EQ(identity::typing(s, identity::Field::Extended, QStringLiteral("12345")).text, QStringLiteral("2345"));

    // User identity 1 is stored at index 105, CV106. 256 is refused and the field shows "000".
    const identity::Entry id = identity::userId(s, 1, QStringLiteral("256"));
    EXPECT_EQ(id.message, QStringLiteral("User Identity values must be between 000 and 255"));
    EXPECT_EQ(id.text, QStringLiteral("000"));
    identity::userId(s, 1, QStringLiteral("42"));
    EXPECT_EQ(s.EditItem.MainCV(105), 42);

    CvEditSession c = identityEntrySession(clsItem::TypeConsist);
    c.EditItem.setMainCV(18, 5);
    // The table gives each consist address a letter. Address 5 holds 'A' and address 9 holds 'B';
    // every other address holds 'N'.
    QString status(128, u'N');
    status[5] = u'A';
    status[9] = u'B';
    // Address 9 is not 'N', so it is refused as taken. CV19 stays 5 and the field shows it again.
    const identity::Entry taken = identity::consistAddress(c, QStringLiteral("9"), status);
    EXPECT_EQ(taken.title, QStringLiteral("Address in Use"));
    EXPECT_EQ(taken.message,
              QStringLiteral("Consist Address #9 is    \r\nalready in use - please \r\nchoose a different value   "));
    EXPECT_EQ(taken.text, QStringLiteral("005"));
    EXPECT_EQ(c.EditItem.MainCV(18), 5);
    EXPECT_EQ(identity::consistAddress(c, QStringLiteral("0"), status).message,
              QStringLiteral("Consist Address must be \r\n between 001 and 127 "));
    const identity::Entry moved = identity::consistAddress(c, QStringLiteral("7"), status);
    EXPECT_EQ(moved.text, QStringLiteral("007"));
    EXPECT_EQ(c.EditItem.MainCV(18), 7);
    // The session status ends as "A", the letter address 5 had, not the 'N' at address 7.
    EXPECT_EQ(c.sCnAddrStatus, QStringLiteral("A"));
}

TEST(IdentityEntry, ManualNumbersTheOutputsFromTheDecoderAddress)
{
    // Decoder address 5, three outputs, output 1 selected, no stored address: outputs 17, 18 and 19.
    CvEditSession s = identityEntrySession(clsItem::TypeAccessory);
    // 0xA0 sets bits 7 and 5. After toggling, 0x60 has bit 7 cleared, bit 6 set and bit 5 kept.
    s.EditItem.setMainCV(28, 0xA0);
    s.EditItem.setMainCV(0, 5);
    s.EditItem.setHiddenCV(acsy::Outputs, 3);
    identity::toggleManual(s);
    EXPECT_EQ(s.EditItem.profile(), u'M');
    EXPECT_EQ(s.EditItem.MainCV(28), 0x60);
    EXPECT_EQ(s.EditItem.HiddenCV(acsy::ProgMain), 1);
    EXPECT_EQ(s.EditItem.HiddenCV(acsy::Manual), 1);
    for (int o = 0; o < 3; ++o)
        EXPECT_EQ(acsy::outputAddress(s.EditItem, o), 17 + o) << o;
    EXPECT_EQ(acsy::outputAddress(s.EditItem, 3), 0);
    EXPECT_EQ(s.EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));

    // A stored address of the selected output is kept, and so are the others.
    s = identityEntrySession(clsItem::TypeAccessory);
    s.EditItem.setMainCV(0, 5);
    s.EditItem.setHiddenCV(acsy::Outputs, 3);
    // When the selected output already has an address, toggling leaves every output's address as
    // it was and numbers none from the decoder, so output 1 stays 0.
    acsy::storeOutputAddress(s.EditItem, 0, 300);
    identity::toggleManual(s);
    EXPECT_EQ(acsy::outputAddress(s.EditItem, 0), 300);
    EXPECT_EQ(acsy::outputAddress(s.EditItem, 1), 0);
}
