// Bytes on the wire of CV programming, pinned to the worked examples: programming-track writes, operations-mode
// writes to locomotives and accessories on both interfaces, and the Light-It's main-track command.
#include "cveditor/ProgramCommands.h"

#include <gtest/gtest.h>

using namespace ProgramCommands;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

std::string programCommandsHex(const QByteArray &b) { return b.toHex(' ').toUpper().toStdString(); }

struct ProgramCommandsCase {
    const char *name;
    QByteArray got;
    QByteArray want;
};

void check(const std::vector<ProgramCommandsCase> &cases)
{
    for (const ProgramCommandsCase &c : cases)
        EXPECT_EQ(programCommandsHex(c.got), programCommandsHex(c.want)) << c.name;
}

const LocoTrackAddress kShort3{3, 0, 0, 0x06};

} // namespace

TEST(ProgramCommandsTest, ProgrammingTrack)
{
    check({
        {"enter", ProgramCommands::enterProgTrack(0x21), bytes({1, 0x21, 0x9E})},
        {"leave", ProgramCommands::leaveProgTrack(0x61), bytes({1, 0x61, 0x9F})},
        {"page register", pageRegister(0x41), bytes({3, 0x41, 0xA6, 6, 1})},
        {"paged CV31", write(ProgMode::Paged, 31, 16, 0x41), bytes({4, 0x41, 0xA0, 0, 31, 16})},
        {"paged CV32", write(ProgMode::Paged, 32, 1, 0x61), bytes({4, 0x61, 0xA0, 0, 32, 1})},
        {"paged CV257", write(ProgMode::Paged, 257, 5, 0x21), bytes({4, 0x21, 0xA0, 1, 1, 5})},
        {"paged CV512", write(ProgMode::Paged, 512, 9, 0x21), bytes({4, 0x21, 0xA0, 2, 0, 9})},
        {"direct CV3", write(ProgMode::Direct, 3, 25, 0x41), bytes({4, 0x41, 0xA8, 0, 3, 25})},
        {"register CV8", write(ProgMode::Register, 8, 2, 0x41), bytes({3, 0x41, 0xA6, 8, 2})},
        {"register CV29 is register 5", write(ProgMode::Register, 29, 6, 0x61), bytes({3, 0x61, 0xA6, 5, 6})},
        {"address CV1", write(ProgMode::Address, 1, 44, 0x41), bytes({3, 0x41, 0xA6, 1, 44})},
    });
    for (int cv : {1, 2, 3, 4, 7, 8, 29})
        EXPECT_TRUE(registerModeCV(cv)) << cv;
    for (int cv : {5, 6, 9, 17, 30})
        EXPECT_FALSE(registerModeCV(cv)) << cv;
}

TEST(ProgramCommandsTest, MainTrackLocomotive)
{
    const LocoTrackAddress long1234{3, 0xC4, 0xD2, 0x26};
    check({
        {"serial CV5", opsLoco(false, kShort3, 5, 20, 0x21), bytes({7, 0x21, 0x95, 8, 0x03, 0xEC, 0x04, 0x14, 0xFF})},
        {"usb CV5", opsLoco(true, kShort3, 5, 20, 0x21), bytes({6, 0x21, 0xAE, 0, 3, 0, 5, 20})},
        {"serial CV31", opsLoco(false, kShort3, 31, 16, 1), bytes({7, 1, 0x95, 8, 0x03, 0xEC, 0x1E, 0x10, 0xE1})},
        {"serial CV32", opsLoco(false, kShort3, 32, 2, 1), bytes({7, 1, 0x95, 8, 0x03, 0xEC, 0x1F, 0x02, 0xF2})},
        {"serial CV258", opsLoco(false, kShort3, 258, 5, 1), bytes({7, 1, 0x95, 8, 0x03, 0xED, 0x01, 0x05, 0xEA})},
        {"usb CV31", opsLoco(true, kShort3, 31, 16, 1), bytes({6, 1, 0xAE, 0, 3, 0, 31, 16})},
        {"usb CV32", opsLoco(true, kShort3, 32, 2, 1), bytes({6, 1, 0xAE, 0, 3, 0, 32, 2})},
        {"usb CV258", opsLoco(true, kShort3, 258, 5, 1), bytes({6, 1, 0xAE, 0, 3, 1, 2, 5})},
        {"usb CV1024 goes as CV 0", opsLoco(true, kShort3, 1024, 7, 1), bytes({6, 1, 0xAE, 0, 3, 0, 0, 7})},
        {"serial long address", opsLoco(false, long1234, 5, 20, 0x41),
         bytes({8, 0x41, 0x96, 8, 0xC4, 0xD2, 0xEC, 0x04, 0x14, 0xC4 ^ 0xD2 ^ 0xEC ^ 0x04 ^ 0x14})},
        {"usb long address", opsLoco(true, long1234, 5, 20, 0x41), bytes({6, 0x41, 0xAE, 0xC4, 0xD2, 0, 5, 20})},
    });
}

TEST(ProgramCommandsTest, MainTrackAccessory)
{
    // Output address 10: decoder 3, pair 1.
    const auto serial = opsAccessorySerial(0, 10, 20, 7, 0x21);
    check({
        {"address command", accessoryAddress(0, 100, 0x21), bytes({5, 0x21, 0xAD, 0, 100, 3, 0})},
        {"usb CV20 numbered from 513", opsAccessoryUsb(0, 10, 20, 7, 0x21), bytes({6, 0x21, 0xAF, 0, 10, 2, 0x14, 7})},
        {"serial first packet", serial.first, bytes({7, 0x21, 0x95, 4, 0x83, 0x7E, 0x13, 7, 0x83 ^ 0x7E ^ 0x13 ^ 7})},
        {"serial second packet", serial.second,
         bytes({8, 0x21, 0x96, 4, 0x83, 0xFB, 0xEE, 0x13, 7, 0x83 ^ 0xFB ^ 0xEE ^ 0x13 ^ 7})},
    });
    // No output address: nothing goes out.
    EXPECT_TRUE(accessoryAddress(0, 0, 0x21).isEmpty());
    EXPECT_TRUE(opsAccessoryUsb(0, 0, 20, 7, 0x21).isEmpty());
    EXPECT_TRUE(opsAccessorySerial(0, 0, 20, 7, 0x21).first.isEmpty());
    EXPECT_TRUE(opsAccessoryUsb(7, 253, 20, 7, 0x21).isEmpty()) << "2045 is beyond the last output address";
}

TEST(ProgramCommandsTest, LightIt)
{
    const int loco = int(LightItMode::Loco), acc = int(LightItMode::Accessory), sig = int(LightItMode::Signal);
    check({
        {"accessory CV137 serial", lightIt(false, acc, 100, 0, 136, 5, 0x21),
         bytes({8, 0x21, 0x96, 8, 0x99, 0xFF, 0xEC, 0x88, 0x05, 0x07})},
        {"signal CV137 serial", lightIt(false, sig, 100, 0, 136, 5, 0x21),
         bytes({8, 0x21, 0x96, 8, 0x99, 0x77, 0xEC, 0x88, 0x05, 0x8F})},
        {"accessory CV137 usb to loco 3", lightIt(true, acc, 100, 0, 136, 5, 0x21),
         bytes({6, 0x21, 0xAE, 0, 3, 0, 0x89, 5})},
        {"signal CV137 usb to loco 3", lightIt(true, sig, 100, 0, 136, 5, 0x21),
         bytes({6, 0x21, 0xAE, 0, 3, 0, 0x89, 5})},
        {"loco CV137 serial", lightIt(false, loco, 3, 0, 136, 5, 0x21),
         bytes({7, 0x21, 0x95, 8, 0x03, 0xEC, 0x88, 0x05, 0x62})},
        {"address 300 usb", lightIt(true, loco, 0x2C, 1, 142, 0, 0x21), bytes({6, 0x21, 0xAE, 0xC1, 0x2C, 0, 1, 1})},
        {"address 300 serial", lightIt(false, loco, 0x2C, 1, 142, 0, 0x21),
         bytes({8, 0x21, 0x96, 8, 0xC1, 0x2C, 0xEC, 0x00, 0x01, 0x00})},
        {"address 5 usb", lightIt(true, loco, 5, 0, 142, 0, 0x21), bytes({6, 0x21, 0xAE, 0, 5, 0, 1, 1})},
        {"address 5 serial", lightIt(false, loco, 5, 0, 142, 0, 0x21),
         bytes({7, 0x21, 0x95, 8, 0x05, 0xEC, 0x00, 0x01, 0xE8})},
        // 128 is no short address: the long form, on both interfaces.
        {"address 128 usb", lightIt(true, loco, 128, 0, 142, 0, 0x21), bytes({6, 0x21, 0xAE, 0xC0, 0x80, 0, 1, 1})},
        {"address 128 serial", lightIt(false, loco, 128, 0, 142, 0, 0x21),
         bytes({8, 0x21, 0x96, 8, 0xC0, 0x80, 0xEC, 0x00, 0x01, 0xC0 ^ 0x80 ^ 0xEC ^ 0x01})},
        {"address 127 stays short", lightIt(false, loco, 127, 0, 142, 0, 0x21),
         bytes({7, 0x21, 0x95, 8, 0x7F, 0xEC, 0x00, 0x01, 0x7F ^ 0xEC ^ 0x01})},
        {"accessory address CV", lightIt(false, acc, 100, 0, 142, 0, 0x21), bytes({5, 0x21, 0xAD, 0, 100, 3, 0})},
        {"accessory address CV usb", lightIt(true, acc, 100, 0, 142, 0, 0x21), bytes({5, 0x21, 0xAD, 0, 100, 3, 0})},
        {"signal address CV", lightIt(true, sig, 100, 0, 142, 0, 0x21), bytes({5, 0x21, 0xAD, 0, 100, 5, 0})},
    });
    EXPECT_TRUE(lightIt(false, acc, 0, 0, 136, 5, 0x21).isEmpty()) << "address 0";
    EXPECT_TRUE(lightIt(true, 3, 100, 0, 136, 5, 0x21).isEmpty()) << "an unknown mode";
}
