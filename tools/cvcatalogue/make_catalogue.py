#!/usr/bin/env python3
"""Writes data/cvcatalogue/cv-catalogue.json: the CV names of each decoder profile and block.

Standard CVs carry their NMRA names (NMRA S-9.2.2 / RP-9.2.2, Configuration Variables for Digital Command
Control). A maker's CV carries the maker's own name where a public source names it (see SOURCED below); every
other maker CV carries a neutral name that says only where it lies. Each list records its sources in the
output ("source"). A QSI index position carries an index address only where a public source gives one: a
position without one is named but carries no address, and the editor keeps it from being programmed.
Run from the repository root; the output is checked in.
"""
import json
import sys

NMRA_RES = "Reserved by NMRA for future use"
MANUF_RES = "Reserved for Manufacturer use"
NOT_USED = "Not Used"
FILLERS = {NMRA_RES, MANUF_RES, NOT_USED}

STD = {
    1: "Primary Address", 2: "V-Start", 3: "Acceleration Rate", 4: "Deceleration Rate", 5: "V-High",
    6: "V-Mid", 7: "Manufacturer Version Number", 8: "Manufacturer ID Number", 9: "Total PWM Period",
    10: "EMF Feedback Cutout", 11: "Packet Time-Out Value", 12: "Power Source Conversion",
    13: "Alternate Mode Function Status F1-F8", 14: "Alternate Mode Function Status FL, F9-F12",
    15: "Decoder Access Unlock", 16: "Decoder Lock ID Code", 17: "Extended Address MS 6 Bits",
    18: "Extended Address LS 8 Bits", 19: "Consist Address", 21: "Consist Address Active for F1-F8",
    22: "Consist Address Active for FL, F9-F12", 23: "Acceleration Adjustment", 24: "Deceleration Adjustment",
    25: "Speed Table / Mid-Range Cab Speed Step", 27: "Decoder Automatic Stopping Configuration",
    28: "Bi-Directional Communication Configuration", 29: "Configuration Data", 30: "Error Information",
    31: "Indexed Page Address High Byte", 32: "Indexed Page Address Low Byte",
    33: "Output Control for Function FL(f)", 34: "Output Control for Function FL(r)",
    65: "Kick Start", 66: "Forward Trim", 95: "Reverse Trim", 105: "User Identifier #1", 106: "User Identifier #2",
}
for i in range(1, 13):
    STD[34 + i] = "Output Control for Function F%d" % i
for s in range(1, 29):
    STD[66 + s] = "Speed Table Step %02d" % s + (" " if s == 7 else "")

# Names taken from public documentation: (list, position) -> name.
SOURCED = {
    # QSI's primary and secondary index CVs (NCE knowledge base, "Indexed CVs - Speaking QSI").
    (11, 49): "QSI Primary Index", (11, 50): "QSI Secondary Index",
    # CV 51 with CV 49 = 15 (QSI Quantum Technical Reference, as quoted on the QSIndustries group).
    (12, 16): "System Pitch Shift",
}
# Names the catalogue's own definition gives.
GIVEN = {
    (12, 1): "Operations Mode System Volume", (12, 2): "Operations Mode Mute Volume", (14, 2): "Bell Select",
    (43, 11): "User-Defined Horn Component DeTune - Chime 1", (52, 15): "Light-It Address Low Byte",
    (6, 120): "Whistle / Airhorn Select", (20, 19): "Aux 1 (Config #1) - Mode Select",
    (24, 76): "Assign Fn - F00(F) Logic #1", (44, 1): "Function Key Mapping 33-A",
}
# Entries of the name lists that the catalogue's own definition gives: list -> [(name, key)].
GIVEN_NAMES = {
    2: [("Alternate Airhorn Select", 120), ("Effect Parameter 1 / Whistle-Airhorn Volume (LC)", 120),
        ("Whistle / Airhorn Select", 120)],
    15: [("Assign Fn - F00(F) Logic #1", 1356)],
    16: [("Aux 1 (Config #1) - Mode Select", 275)],
    31: [("Not Used", 1050)],
    32: [("Function Key Mapping 33-A", 1793)],
}
QSI_GIVEN = {(12, 1): (51, 0, 0), (12, 2): (51, 1, 0), (12, 16): (51, 15, 0), (14, 2): (55, 3, 1), (43, 11): (130, 1, 1)}

ACC = {1: "Address LS 6 Bits / Output Addr Mod 256", 2: "Auxiliary Input Activation of Outputs 1-8",
       3: "Time On for Function F1 (NCE Switch-Kat)", 4: "Time On for Function F2", 5: "Time On for Function F3",
       6: "Time On for Function F4", 7: "Manufacturer Version Number", 8: "Manufacturer ID Number",
       9: "Address MS 3 Bits / Output Addr Div 256", 28: "Bi-Directional Communication Configuration",
       29: "Accessory Configuration Data", 31: STD[31], 32: STD[32],
       33: "NCE Switch-8 Reverse Output Polarity", 35: "NCE Switch-It Enable Output Exercise",
       36: "NCE Switch-It/Snap-It Enable Output A Toggle / Mk2 Decoders - Enable All Outputs Toggle",
       37: "NCE Switch-It Enable Output B Toggle", 38: "NCE Snap-It Capacitor Recharge Time",
       40: "NCE Snap-It Output On Time", 42: "NCE Switch-It/Snap-It Disable Legacy Ops Programming",
       44: "NCE All Decoders - Disable Pushbutton Inputs"}
for i in range(1, 9):
    ACC[48 + i] = "NCE All Mk2 Decoders - Reverse Polarity Output %d" % i
for i in range(1, 5):
    ACC[64 + i] = "NCE QSnap-Mk2 Output %d On Time" % i

MAKER = {"0": "Basic", "1": "SoundTraxx", "2": "NCE", "3": "QSI", "4": "Digitrax", "5": "MRC", "6": "ESU",
         "7": "Lenz", "8": "TCS", "9": "Broadway", ":": "MTH", ";": "Zimo", "L": "NCE", "Q": "QSDD"}


def rng(text):
    out = []
    for part in text.replace(" ", "").split(","):
        if not part:
            continue
        a, _, b = part.partition("-")
        out.extend(range(int(a), int(b or a) + 1))
    return out


# list: (header, profile, area, named positions, kind); area "base", "ext", ("idx", p), "acc", "susi2/3"
BLOCKS = [
    ("BasicLo CVs 001-128", "0", "base", rng("1-19,21-25,27-46,65-95,105-106"), "plain"),
    ("Accessory BasicLo CV 001-128", "0", "acc", rng("1-9,28-29,31-33,35-38,40,42,44,49-56,65-68"), "plain"),
    ("SUSI CVs 897-1024", "0", "susi2", rng("897,900-915,940-955,980-995"), "plain"),
    ("SUSI CVs 897-1024", "0", "susi3", rng("897,900-933,940-973,980-1013"), "plain"),
    ("BasicHi CVs 129-256", "0", "base", [], "plain"),
    ("NCE CVs 001-128", "2", "base", rng("1-19,21-25,27-46,65-95,105-106,116-127"), "plain"),
    ("SoundTraxx CVs 001-128", "1", "base", rng("1-19,21-25,27-47,49-95,105-106,112-128"), "plain"),
    ("SoundTraxx CVs 129-256", "1", "base", rng("129-151,153-189,192-220,224-236,241-243,245-247"), "plain"),
    ("Digitrax CVs 001-128", "4", "base", rng("1-19,21-25,27-46,49-58,60-95,105-106,113-116"), "plain"),
    ("Digitrax CVs 129-256", "4", "base", rng("132-135,140-143,145-157,160"), "plain"),
    ("MRC CVs 001-128", "5", "base", rng("1-19,21-25,27-46,49-95,105-106,112-125"), "plain"),
    ("QuantumLo CVs 001-128", "3", "base", rng("1-19,21-25,27-46,49-53,55-56,58,62,64-95,105-106,115-118,120,127-128"), "plain"),
    ("QuantumX1 CVs 001-128", "3", ("idx", 1), rng("1-4,6,10,12-16,20,40,48,50-51,53-57,59-62,64,66,68-72,74,77,80-81,86-87,90,92-102,104"), "qsi"),
    ("QuantumX1 CVs 129-256", "3", ("idx", 1), rng("129-137,139-188,198,208-209,214-215,224-225,230,235-236,240,245-246,249-250"), "qsi"),
    ("QuantumX2 CVs 001-128", "3", ("idx", 2), rng("1-3,5-6,8-13,15-18,20-23,25-28,30-36,40-43,45-48,50-56,60-63,65-68,70-76,80-82,85-88,90-96,100-102,105-128"), "qsi"),
    ("QuantumX2 CVs 129-256", "3", ("idx", 2), rng("129-131,133-136,138-140,143-146,148-156,158-166,168-169,171-172,175-176,178-179,181-182,185-186,188-190,193-196,198-200,203-206,208-211,213-216,218-223,225-226,228-236,238-244,248"), "qsi"),
    ("QuantumX3 CVs 001-128", "3", ("idx", 3), rng("1-10,12-14,17-28,33-38,42,46-47,61-63,65-66,68,73-75,81,87-88,92-96,98,100-102,104-108,110,120-128"), "qsi"),
    ("QuantumX3 CVs 129-256", "3", ("idx", 3), rng("129-132,134-146,148-151,153-156,158-161,163-164,166-198,200-202,204-215,217-225,227,229-234,237,242-251"), "qsi"),
    ("LokSound BaLo CVs 001-128", "6", "base", rng("1-19,21-25,27-95,105-106,112-128"), "plain"),
    ("LokSound BaHi CVs 129-256", "6", "base", rng("129-250,253-255"), "plain"),
    ("LokSound ExLo CVs 001-128", "6", "ext", [8 * m + d for m in range(16) for d in range(3, 9)], "exist"),
    ("LokSound ExHi CVs 129-256", "6", "ext", [], "exist"),
    ("LokSound X1Lo CVs 001-128", "6", ("idx", 1), [8 * m + 3 for m in range(16)], "exist"),
    ("LokSound X1Hi CVs 129-256", "6", ("idx", 1), [128 + 8 * m + 3 for m in range(11)], "exist"),
    ("LokSound X2Lo CVs 001-128", "6", ("idx", 2), rng("1-128"), "exist"),
    ("LokSound X2Hi CVs 129-256", "6", ("idx", 2), rng("129-256"), "exist"),
    ("LokSound X3Lo CVs 001-128", "6", ("idx", 3), rng("1-128"), "exist"),
    ("LokSound X3Hi CVs 129-256", "6", ("idx", 3), rng("129-256"), "exist"),
    ("Lenz CVs 001-128", "7", "base", rng("1-19,21-25,27-47,50-95,105-106,112-114,116-118,126-128"), "plain"),
    ("Lenz CVs 129-256", "7", "base", rng("129-149,151"), "plain"),
    ("TCS CVs 001-128", "8", "base", rng("1-19,21-25,27-46,49-58,61,63-95,105-106,112-128"), "plain"),
    ("TCS CVs 129-256", "8", "base", rng("129-157,178,180-187,189-191,201-204,248-252"), "plain"),
    ("Broadway CVs 001-128", "9", "base", rng("1-19,21-25,27-61,65-95,105-106,112-122"), "plain"),
    ("Broadway CVs 129-256", "9", "base", rng("130-164,176-214,218-252"), "plain"),
    ("MTH CVs 001-128", ":", "base", rng("1-19,21-25,27-46,52-54,63-95,105-106,115-128"), "plain"),
    ("MTH CVs 129-256", ":", "base", rng("129-170"), "plain"),
    ("SoundTraxx X1Lo CVs 001-128", "1", ("idx", 1), rng("1-6,17-25,27-32,41-50,52-53,55-57,59,64-65"), "exist"),
    ("SoundTraxx X1Hi CVs 129-256", "1", ("idx", 1), rng("129-134,145-153,155-160,169-178,180-181,183-184,187,192-193"), "exist"),
    ("SoundTraxx X2Lo CVs 001-128", "1", ("idx", 2), rng("33-50,52-54,57-61,64"), "exist"),
    ("SoundTraxx X2Hi CVs 129-256", "1", ("idx", 2), rng("247-256"), "exist"),
    ("SoundTraxx X3Lo CVs 001-128", "1", ("idx", 3), rng("1-2"), "exist"),
    ("SoundTraxx X3Hi CVs 129-256", "1", ("idx", 3), [], "exist"),
    ("QuantumX4 CVs 001-128", "3", ("idx", 4), rng("1-6,10-18,20-22,24-25,27-28,30-38,40-42,44-45,47-48,51-56,61-66,70-73,76-77,80-83,86-87,91-96,101-102,106,110-111,115"), "qsi"),
    ("QuantumX4 CVs 129-256", "3", ("idx", 4), rng("129-134,139-144,149-154,159-164,169-170,179-184"), "qsi"),
    ("LokSound X4Lo CVs 001-128", "6", ("idx", 4), rng("1-128"), "exist"),
    ("LokSound X4Hi CVs 129-256", "6", ("idx", 4), [], "exist"),
    ("Zimo BaLo CVs 001-128", ";", "base", rng("1-19,21-25,27-46,49-95,105-110,112-128"), "plain"),
    ("Zimo BaHi CVs 129-256", ";", "base", rng("129-147,151-177,181-191,250-253"), "plain"),
    ("Zimo ExLo CVs 001-128", ";", "ext", rng("4-7,9-46,53-99,101-120,122-128"), "plain"),
    ("Zimo ExHi CVs 129-256", ";", "ext", rng("129-135,137-172,174-256"), "plain"),
    ("QuantumHi CVs 129-256", "3", "base", rng("129-131,133,135"), "plain"),
    ("QSDD Accsy CVs 001-128", "Q", "acc", rng("1-9,28-29,31-32,41-48,50,55-74,109-112,120-122"), "plain"),
    ("NCE CVs 129-256", "2", "base", rng("132-134,136-160"), "plain"),
]


def first_position(header):
    return 896 if "897" in header else (128 if "129-256" in header else 0)


def filler(area, pos, kind):
    if kind in ("exist", "qsi"):
        return NOT_USED
    if area == "base":
        return NMRA_RES if pos in (20, 26) or 96 <= pos <= 104 or 107 <= pos <= 111 else MANUF_RES
    if area == "acc":
        return NMRA_RES if 10 <= pos <= 27 or pos == 30 or 82 <= pos <= 111 else MANUF_RES
    if area.startswith("susi"):
        return NMRA_RES
    return MANUF_RES


def susi_name(lst, cv):
    if cv == 897:
        return "SUSI Range Select (I, II, or III)"
    r, off = divmod(cv - 900, 40)
    roman = ["I", "II", "III"][r]
    if off == 0:
        return "Manufacturer ID Number"
    if off == 1:
        return "Manufacturer Version Number"
    if lst == 2:
        return "Range %s Sound Volume" % roman if off == 2 else "Range %s Sound Number Selected for F%02d  " % (roman, off - 3)
    letter = chr(ord("A") + (off - 2) % 16)
    what = "Function Number Mapped to Output" if off < 18 else "Function Features for Output"
    return "Range %s %s %s" % (roman, what, letter)


def named(lst, profile, area, pos, k):
    if (lst, k) in GIVEN:
        return GIVEN[(lst, k)]
    if (lst, pos) in SOURCED:
        return SOURCED[(lst, pos)]
    if area.__class__ is str and area.startswith("susi"):
        return susi_name(int(area[-1]), pos)
    if area == "acc" and profile == "0":
        return ACC[pos]
    if area == "acc":
        return ACC.get(pos, "%s CV %d" % (MAKER[profile], pos)) if pos <= 9 or pos in (28, 29, 31, 32) else "%s CV %d" % (MAKER[profile], pos)
    if area == "base" and pos in STD:
        return STD[pos]
    if area == "base":
        return "%s CV %d" % (MAKER[profile], pos)
    if area == "ext":
        return "%s CV %d" % (MAKER[profile], 256 + pos)
    return "%s Index Page %d CV %d" % (MAKER[profile], area[1], 256 + pos)


QSI_SEEN = set()


def qsi_address(lst, page, pos, k):
    """Target CV x 65536 + CV 49 value x 256 + CV 50 value: the decoder is given CV 49 and CV 50, then the
    target CV is written or read. Only a published address is used: a position without one carries 0 and is
    never written to a decoder. The target is sent as one byte, and no two cells may share an address."""
    if (lst, k) not in QSI_GIVEN:
        return 0
    t, a, b = QSI_GIVEN[(lst, k)]
    assert 50 < t <= 255 and 0 <= a <= 255 and 0 <= b <= 255, (lst, k)
    value = t * 65536 + a * 256 + b
    assert value not in QSI_SEEN, (lst, k)
    QSI_SEEN.add(value)
    return value


NMRA_SOURCE = "NMRA S-9.2.2 / RP-9.2.2 Configuration Variables for Digital Command Control (standard CV names)"
OWN_SOURCE = "names fixed by this program's own definition of the catalogue"
NEUTRAL = "positions no public source names carry a neutral name"


def block_source(lst, profile, area):
    parts = []
    if area in ("base", "acc") or (isinstance(area, str) and area.startswith("susi")):
        parts.append(NMRA_SOURCE if not (isinstance(area, str) and area.startswith("susi"))
                     else "SUSI CV layout, ranges I to III (RailCommunity RCN-600)")
    if any(l == lst for (l, _) in GIVEN) or area == "acc":
        parts.append(OWN_SOURCE)
    if any(l == lst for (l, _) in SOURCED):
        parts.append("NCE knowledge base \"Indexed CVs - Speaking QSI\"; QSI Quantum Technical Reference")
    if profile != "0":
        parts.append(NEUTRAL)
    if isinstance(area, tuple) and profile == "3":
        parts.append("QSI index addresses only where published; other positions carry none and are not programmed")
    return "; ".join(parts)


def build_blocks():
    blocks = []
    for lst, (header, profile, area, positions, kind) in enumerate(BLOCKS):
        base = first_position(header)
        entries = [[header, 0]]
        pset = set(positions)
        for k in range(1, 129):
            pos = base + k
            if pos in pset:
                name = named(lst, profile, area, pos, k)
                value = 0
                if kind == "exist":
                    value = 1
                elif kind == "qsi":
                    value = qsi_address(lst, area[1], pos, k)
            else:
                name, value = filler(area if isinstance(area, str) else "idx", pos, kind), 0
            assert (name in FILLERS) == (pos not in pset), (lst, pos, name)
            entries.append([name, value])
        blocks.append({"header": header, "profile": profile, "kind": kind, "source": block_source(lst, profile, area),
                       "entries": entries})
    return blocks


# Which block lists hold a profile's CVs in each area.
AREA_LISTS = {
    "1": {"base": [6, 7], 1: [36, 37], 2: [38, 39], 3: [40, 41]},
    "2": {"base": [5, 52]},
    "3": {"base": [11, 50], 1: [12, 13], 2: [14, 15], 3: [16, 17], 4: [42, 43]},
    "4": {"base": [8, 9]}, "5": {"base": [10, 4]},
    "6": {"base": [18, 19], "ext": [20, 21], 1: [22, 23], 2: [24, 25], 3: [26, 27], 4: [44, 45]},
    "7": {"base": [28, 29]}, "8": {"base": [30, 31]}, "9": {"base": [32, 33]}, ":": {"base": [34, 35]},
    ";": {"base": [46, 47], "ext": [48, 49]},
}

# list: (tab, profile, entries, areas)
NAMES = [
    (0, "*", 74, None), (1, "2", 13, ["base"]), (1, "1", 118, ["base"]), (2, "1", 163, ["base", 2, 3]),
    (1, "4", 21, ["base"]), (2, "4", 25, ["base"]), (1, "3", 109, [1, 2, 3, 4]), (2, "3", 178, [1, 3, 4]),
    (3, "3", 97, [1, 3]), (4, "3", 177, [2]), (5, "3", 59, ["base", 3]), (1, "5", 20, ["base"]),
    (2, "5", 48, ["base"]), (1, "6", 30, ["base"]), (2, "6", 66, ["base", 1]), (3, "6", (938, 632), ["base", 2, 3]),
    (4, "6", 105, ["base", "ext"]), (1, "7", 47, ["base"]), (1, "8", 55, ["base"]), (4, "8", 38, ["base"]),
    (1, "9", 115, ["base"]), (2, "9", 29, ["base"]), (3, "9", 29, ["base"]), (2, "8", 4, ["base"]),
    (1, ":", 15, ["base"]), (2, ":", 48, ["base"]), (4, ":", 8, ["base"]), (1, ";", 101, ["base", "ext"]),
    (2, ";", 106, ["base", "ext"]), (3, ";", 119, ["ext"]), (4, ";", 14, ["base", "ext"]), (3, "1", 78, [1]),
    (5, "6", 128, ["idx4lo"]),
]


def key_of(area, lo_hi, k):
    pos = k + (128 if lo_hi else 0)
    if area == "base":
        return pos
    if area == "ext":
        return 256 + pos
    return (area + 3) * 256 + pos


def candidates(blocks, profile, areas):
    """(key, name) of every named CV of the profile in the areas, maker CVs first, areas interleaved."""
    per_area = []
    for area in areas:
        if area == "idx4lo":
            lists, area = [AREA_LISTS[profile][4][0]], 4
        else:
            lists = AREA_LISTS[profile][area]
        own, std = [], []
        for half, lst in enumerate(lists):
            hi = "129-256" in blocks[lst]["header"]
            for k in range(1, 129):
                name = blocks[lst]["entries"][k][0]
                if name in FILLERS:
                    continue
                key = key_of(area, hi, k)
                (std if name in STD.values() else own).append((key, name))
        per_area.append(own + std)
    out, i = [], 0
    while any(i < len(a) for a in per_area):
        for a in per_area:
            if i < len(a):
                out.append(a[i])
        i += 1
    return out


def build_names(blocks):
    lists = []
    basic = rng("1-6,9-19,21-25,27-29,31-46,65-95,105-106")
    for n, (tab, profile, count, areas) in enumerate(NAMES):
        if areas is None:
            entries = [[STD[cv], cv] for cv in basic]
            source = NMRA_SOURCE
        else:
            if isinstance(count, tuple):
                count, distinct = count
            else:
                distinct = count
            given = GIVEN_NAMES.get(n, [])
            given_keys = {key for _, key in given}
            cands = [c for c in candidates(blocks, profile, areas) if c[0] not in given_keys]
            cands = cands[:distinct - len(given_keys)]
            entries = [[name, key] for name, key in given]
            entries += [[name, key] for key, name in cands[:count - len(entries)]]
            extra = 2
            while len(entries) < count:
                for key, name in cands:
                    if len(entries) == count:
                        break
                    entries.append(["%s (name %d)" % (name.rstrip(), extra), key])
                extra += 1
            source = "; ".join(filter(None, [NMRA_SOURCE + " for standard CVs",
                                             OWN_SOURCE if given else "", NEUTRAL]))
        assert len(entries) == count, (n, len(entries), count)
        entries.sort(key=lambda e: e[0].lower())
        lists.append({"tab": tab, "profile": profile, "source": source, "entries": entries})
    return lists


def main():
    blocks = build_blocks()
    data = {"blockLists": blocks, "nameLists": build_names(blocks)}
    out = sys.argv[1] if len(sys.argv) > 1 else "data/cvcatalogue/cv-catalogue.json"
    with open(out, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=0, ensure_ascii=True)
        f.write("\n")


if __name__ == "__main__":
    main()
