// The parameter records of every XG block and the effect types with their parameter sets: the
// names, kinds, value-text rules and defaults the XG memory and the descriptions work from.

#include <algorithm>
#include <array>
#include <vector>

#include "xg/XGData.h"
#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// Record fields: kind, rule, default, part-10 default, name, effect reference, level.
const XGParamInfo systemParams[] = {
    {9, 48, 0, 0, "Master Tune", 0x0000, 0},             // 00
    {19, 0, 4, 0, "", 0x0000, 0},                        // 01
    {19, 0, 0, 0, "", 0x0000, 0},                        // 02
    {19, 0, 0, 0, "", 0x0000, 0},                        // 03
    {1, 0, 127, 0, "Master Volume", 0x0000, 0},          // 04
    {1, 0, 0, 0, "Master Attenuator", 0x0000, 0},        // 05
    {1, 34, 64, 0, "Transpose", 0x0000, 0},              // 06
    {1, 32, 1, 0, "Drum Part Protect Mode", 0x0000, 0},  // 07
};
// Records for the block that holds reverb, chorus and variation together. The block's first
// position is 0, so a record's array index is its position. Every unused slot therefore keeps a
// nameless kind-0 record, and dropping one would shift every later position. Reverb's type sits at
// 00, chorus's at 20 and variation's at 40, each followed by a nameless kind-5 record. In the
// effect reference, the high byte follows the parameter number and the low byte follows the
// effect's place in the effects table. For example, 0x0A02 is parameter 10 of variation (place 2).
const XGParamInfo effect1Params[] = {
    {4, 40, 1, 0, "Reverb Type", 0x0000, 0},                    // 00
    {5, 0, 0, 0, "", 0x0000, 0},                                // 01
    {6, 0, 0, 0, "Reverb Parameter 1", 0x0100, 0},              // 02
    {6, 0, 0, 0, "Reverb Parameter 2", 0x0200, 0},              // 03
    {6, 0, 0, 0, "Reverb Parameter 3", 0x0300, 0},              // 04
    {6, 0, 0, 0, "Reverb Parameter 4", 0x0400, 0},              // 05
    {6, 0, 0, 0, "Reverb Parameter 5", 0x0500, 0},              // 06
    {6, 0, 0, 0, "Reverb Parameter 6", 0x0600, 0},              // 07
    {6, 0, 0, 0, "Reverb Parameter 7", 0x0700, 0},              // 08
    {6, 0, 0, 0, "Reverb Parameter 8", 0x0800, 0},              // 09
    {6, 0, 0, 0, "Reverb Parameter 9", 0x0900, 0},              // 0A
    {6, 0, 0, 0, "Reverb Parameter 10", 0x0A00, 0},             // 0B
    {1, 27, 64, 0, "Reverb Return", 0x0000, 0},                 // 0C
    {1, 24, 64, 0, "Reverb Pan", 0x0000, 0},                    // 0D
    {0, 0, 0, 0, "", 0x0000, 0},                                // 0E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 0F
    {6, 0, 0, 0, "Reverb Parameter 11", 0x0B00, 0},             // 10
    {6, 0, 0, 0, "Reverb Parameter 12", 0x0C00, 0},             // 11
    {6, 0, 0, 0, "Reverb Parameter 13", 0x0D00, 0},             // 12
    {6, 0, 0, 0, "Reverb Parameter 14", 0x0E00, 0},             // 13
    {6, 0, 0, 0, "Reverb Parameter 15", 0x0F00, 0},             // 14
    {6, 0, 0, 0, "Reverb Parameter 16", 0x1000, 0},             // 15
    {0, 0, 0, 0, "", 0x0000, 0},                                // 16
    {0, 0, 0, 0, "", 0x0000, 0},                                // 17
    {0, 0, 0, 0, "", 0x0000, 0},                                // 18
    {0, 0, 0, 0, "", 0x0000, 0},                                // 19
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1A
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1B
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1C
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1D
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 1F
    {4, 41, 65, 0, "Chorus Type", 0x0000, 0},                   // 20
    {5, 0, 0, 0, "", 0x0000, 0},                                // 21
    {6, 0, 0, 0, "Chorus Parameter 1", 0x0101, 0},              // 22
    {6, 0, 0, 0, "Chorus Parameter 2", 0x0201, 0},              // 23
    {6, 0, 0, 0, "Chorus Parameter 3", 0x0301, 0},              // 24
    {6, 0, 0, 0, "Chorus Parameter 4", 0x0401, 0},              // 25
    {6, 0, 0, 0, "Chorus Parameter 5", 0x0501, 0},              // 26
    {6, 0, 0, 0, "Chorus Parameter 6", 0x0601, 0},              // 27
    {6, 0, 0, 0, "Chorus Parameter 7", 0x0701, 0},              // 28
    {6, 0, 0, 0, "Chorus Parameter 8", 0x0801, 0},              // 29
    {6, 0, 0, 0, "Chorus Parameter 9", 0x0901, 0},              // 2A
    {6, 0, 0, 0, "Chorus Parameter 10", 0x0A01, 0},             // 2B
    {1, 27, 64, 0, "Chorus Return", 0x0000, 0},                 // 2C
    {1, 24, 64, 0, "Chorus Pan", 0x0000, 0},                    // 2D
    {1, 27, 0, 0, "Send Chorus To Reverb", 0x0000, 0},          // 2E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2F
    {6, 0, 0, 0, "Chorus Parameter 11", 0x0B01, 0},             // 30
    {6, 0, 0, 0, "Chorus Parameter 12", 0x0C01, 0},             // 31
    {6, 0, 0, 0, "Chorus Parameter 13", 0x0D01, 0},             // 32
    {6, 0, 0, 0, "Chorus Parameter 14", 0x0E01, 0},             // 33
    {6, 0, 0, 0, "Chorus Parameter 15", 0x0F01, 0},             // 34
    {6, 0, 0, 0, "Chorus Parameter 16", 0x1001, 0},             // 35
    {0, 0, 0, 0, "", 0x0000, 0},                                // 36
    {0, 0, 0, 0, "", 0x0000, 0},                                // 37
    {0, 0, 0, 0, "", 0x0000, 0},                                // 38
    {0, 0, 0, 0, "", 0x0000, 0},                                // 39
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3A
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3B
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3C
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3D
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 3F
    {4, 42, 5, 0, "Variation Type", 0x0000, 0},                 // 40
    {5, 0, 0, 0, "", 0x0000, 0},                                // 41
    {7, 0, 0, 0, "Variation Parameter 1", 0x0102, 0},           // 42
    {8, 0, 0, 0, "", 0x0000, 0},                                // 43
    {7, 0, 0, 0, "Variation Parameter 2", 0x0202, 0},           // 44
    {8, 0, 0, 0, "", 0x0000, 0},                                // 45
    {7, 0, 0, 0, "Variation Parameter 3", 0x0302, 0},           // 46
    {8, 0, 0, 0, "", 0x0000, 0},                                // 47
    {7, 0, 0, 0, "Variation Parameter 4", 0x0402, 0},           // 48
    {8, 0, 0, 0, "", 0x0000, 0},                                // 49
    {7, 0, 0, 0, "Variation Parameter 5", 0x0502, 0},           // 4A
    {8, 0, 0, 0, "", 0x0000, 0},                                // 4B
    {7, 0, 0, 0, "Variation Parameter 6", 0x0602, 0},           // 4C
    {8, 0, 0, 0, "", 0x0000, 0},                                // 4D
    {7, 0, 0, 0, "Variation Parameter 7", 0x0702, 0},           // 4E
    {8, 0, 0, 0, "", 0x0000, 0},                                // 4F
    {7, 0, 0, 0, "Variation Parameter 8", 0x0802, 0},           // 50
    {8, 0, 0, 0, "", 0x0000, 0},                                // 51
    {7, 0, 0, 0, "Variation Parameter 9", 0x0902, 0},           // 52
    {8, 0, 0, 0, "", 0x0000, 0},                                // 53
    {7, 0, 0, 0, "Variation Parameter 10", 0x0A02, 0},          // 54
    {8, 0, 0, 0, "", 0x0000, 0},                                // 55
    {1, 27, 64, 0, "Variation Return", 0x0000, 0},              // 56
    {1, 24, 64, 0, "Variation Pan", 0x0000, 0},                 // 57
    {1, 27, 0, 0, "Send Variation To Reverb", 0x0000, 0},       // 58
    {1, 27, 0, 0, "Send Variation To Chorus", 0x0000, 0},       // 59
    {1, 25, 0, 0, "Variation Connection", 0x0000, 0},           // 5A
    {1, 26, 127, 0, "Variation Part", 0x0000, 0},               // 5B
    {1, 10, 64, 0, "MW Variation Control Depth", 0x0000, 0},    // 5C
    {1, 10, 64, 0, "Bend Variation Control Depth", 0x0000, 0},  // 5D
    {1, 10, 64, 0, "CAT Variation Control Depth", 0x0000, 0},   // 5E
    {1, 10, 64, 0, "AC1 Variation Control Depth", 0x0000, 0},   // 5F
    {1, 10, 64, 0, "AC2 Variation Control Depth", 0x0000, 0},   // 60
    {0, 0, 0, 0, "", 0x0000, 0},                                // 61
    {0, 0, 0, 0, "", 0x0000, 0},                                // 62
    {0, 0, 0, 0, "", 0x0000, 0},                                // 63
    {0, 0, 0, 0, "", 0x0000, 0},                                // 64
    {0, 0, 0, 0, "", 0x0000, 0},                                // 65
    {0, 0, 0, 0, "", 0x0000, 0},                                // 66
    {0, 0, 0, 0, "", 0x0000, 0},                                // 67
    {0, 0, 0, 0, "", 0x0000, 0},                                // 68
    {0, 0, 0, 0, "", 0x0000, 0},                                // 69
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6A
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6B
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6C
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6D
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6F
    {6, 0, 0, 0, "Variation Parameter 11", 0x0B02, 0},          // 70
    {6, 0, 0, 0, "Variation Parameter 12", 0x0C02, 0},          // 71
    {6, 0, 0, 0, "Variation Parameter 13", 0x0D02, 0},          // 72
    {6, 0, 0, 0, "Variation Parameter 14", 0x0E02, 0},          // 73
    {6, 0, 0, 0, "Variation Parameter 15", 0x0F02, 0},          // 74
    {6, 0, 0, 0, "Variation Parameter 16", 0x1002, 0},          // 75
};
// Five-band EQ records at 00-14 hex. Each band has gain, frequency and Q in that order. Bands 1
// and 5 add a shape, while bands 2-4 leave their fourth position (08, 0C, 10) as an empty record.
// That is the same layout as each eqPresets row, which starts at position 01. The defaults here
// equal row 0 of eqPresets. For example, EQ Frequency 3 at 0A has default 34, and row 0 holds 34
// at index 0A - 1 = 9.
const XGParamInfo multieqParams[] = {
    {15, 51, 0, 0, "EQ Type", 0x0000, 0},         // 00
    {16, 14, 64, 0, "EQ Gain 1", 0x0000, 0},      // 01
    {16, 3, 12, 0, "EQ Frequency 1", 0x0000, 0},  // 02
    {16, 13, 7, 0, "EQ Q 1", 0x0000, 0},          // 03
    {16, 50, 0, 0, "EQ Shape 1", 0x0000, 0},      // 04
    {16, 14, 64, 0, "EQ Gain 2", 0x0000, 0},      // 05
    {16, 3, 28, 0, "EQ Frequency 2", 0x0000, 0},  // 06
    {16, 13, 7, 0, "EQ Q 2", 0x0000, 0},          // 07
    {0, 0, 0, 0, "", 0x0000, 0},                  // 08
    {16, 14, 64, 0, "EQ Gain 3", 0x0000, 0},      // 09
    {16, 3, 34, 0, "EQ Frequency 3", 0x0000, 0},  // 0A
    {16, 13, 7, 0, "EQ Q 3", 0x0000, 0},          // 0B
    {0, 0, 0, 0, "", 0x0000, 0},                  // 0C
    {16, 14, 64, 0, "EQ Gain 4", 0x0000, 0},      // 0D
    {16, 3, 46, 0, "EQ Frequency 4", 0x0000, 0},  // 0E
    {16, 13, 7, 0, "EQ Q 4", 0x0000, 0},          // 0F
    {0, 0, 0, 0, "", 0x0000, 0},                  // 10
    {16, 14, 64, 0, "EQ Gain 5", 0x0000, 0},      // 11
    {16, 3, 52, 0, "EQ Frequency 5", 0x0000, 0},  // 12
    {16, 13, 7, 0, "EQ Q 5", 0x0000, 0},          // 13
    {16, 50, 0, 0, "EQ Shape 5", 0x0000, 0},      // 14
};
// Records for the block behind the insertion effect, which the effects table calls Distortion. The
// type is at 00, with its nameless follow-on at 01. Parameters 1-10 appear twice: one position
// each at 02-0B, and again as kind-7 records with nameless kind-8 followers at 30-43 that carry
// the same effect references. So 0x0303 names parameter 3 at both 04 and 34. Parameters 11-16 sit
// once, at 20-25. These two layouts are exactly the two position lists of the insertion entry in
// effects.
const XGParamInfo effect2Params[] = {
    {4, 43, 73, 0, "Type", 0x0000, 0},               // 00
    {5, 0, 0, 0, "", 0x0000, 0},                     // 01
    {6, 0, 0, 0, "Parameter 1", 0x0103, 0},          // 02
    {6, 0, 0, 0, "Parameter 2", 0x0203, 0},          // 03
    {6, 0, 0, 0, "Parameter 3", 0x0303, 0},          // 04
    {6, 0, 0, 0, "Parameter 4", 0x0403, 0},          // 05
    {6, 0, 0, 0, "Parameter 5", 0x0503, 0},          // 06
    {6, 0, 0, 0, "Parameter 6", 0x0603, 0},          // 07
    {6, 0, 0, 0, "Parameter 7", 0x0703, 0},          // 08
    {6, 0, 0, 0, "Parameter 8", 0x0803, 0},          // 09
    {6, 0, 0, 0, "Parameter 9", 0x0903, 0},          // 0A
    {6, 0, 0, 0, "Parameter 10", 0x0A03, 0},         // 0B
    {1, 26, 127, 0, "Part", 0x0000, 0},              // 0C
    {1, 0, 64, 0, "MW Control Depth", 0x0000, 0},    // 0D
    {1, 0, 64, 0, "Bend Control Depth", 0x0000, 0},  // 0E
    {1, 0, 64, 0, "CAT Control Depth", 0x0000, 0},   // 0F
    {1, 0, 64, 0, "AC1 Control Depth", 0x0000, 0},   // 10
    {1, 0, 64, 0, "AC2 Control Depth", 0x0000, 0},   // 11
    {0, 0, 0, 0, "", 0x0000, 0},                     // 12
    {0, 0, 0, 0, "", 0x0000, 0},                     // 13
    {0, 0, 0, 0, "", 0x0000, 0},                     // 14
    {0, 0, 0, 0, "", 0x0000, 0},                     // 15
    {0, 0, 0, 0, "", 0x0000, 0},                     // 16
    {0, 0, 0, 0, "", 0x0000, 0},                     // 17
    {0, 0, 0, 0, "", 0x0000, 0},                     // 18
    {0, 0, 0, 0, "", 0x0000, 0},                     // 19
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1A
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1B
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1C
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1D
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1E
    {0, 0, 0, 0, "", 0x0000, 0},                     // 1F
    {6, 0, 0, 0, "Parameter 11", 0x0B03, 0},         // 20
    {6, 0, 0, 0, "Parameter 12", 0x0C03, 0},         // 21
    {6, 0, 0, 0, "Parameter 13", 0x0D03, 0},         // 22
    {6, 0, 0, 0, "Parameter 14", 0x0E03, 0},         // 23
    {6, 0, 0, 0, "Parameter 15", 0x0F03, 0},         // 24
    {6, 0, 0, 0, "Parameter 16", 0x1003, 0},         // 25
    {0, 0, 0, 0, "", 0x0000, 0},                     // 26
    {0, 0, 0, 0, "", 0x0000, 0},                     // 27
    {0, 0, 0, 0, "", 0x0000, 0},                     // 28
    {0, 0, 0, 0, "", 0x0000, 0},                     // 29
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2A
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2B
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2C
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2D
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2E
    {0, 0, 0, 0, "", 0x0000, 0},                     // 2F
    {7, 0, 0, 0, "Parameter 1", 0x0103, 0},          // 30
    {8, 0, 0, 0, "", 0x0000, 0},                     // 31
    {7, 0, 0, 0, "Parameter 2", 0x0203, 0},          // 32
    {8, 0, 0, 0, "", 0x0000, 0},                     // 33
    {7, 0, 0, 0, "Parameter 3", 0x0303, 0},          // 34
    {8, 0, 0, 0, "", 0x0000, 0},                     // 35
    {7, 0, 0, 0, "Parameter 4", 0x0403, 0},          // 36
    {8, 0, 0, 0, "", 0x0000, 0},                     // 37
    {7, 0, 0, 0, "Parameter 5", 0x0503, 0},          // 38
    {8, 0, 0, 0, "", 0x0000, 0},                     // 39
    {7, 0, 0, 0, "Parameter 6", 0x0603, 0},          // 3A
    {8, 0, 0, 0, "", 0x0000, 0},                     // 3B
    {7, 0, 0, 0, "Parameter 7", 0x0703, 0},          // 3C
    {8, 0, 0, 0, "", 0x0000, 0},                     // 3D
    {7, 0, 0, 0, "Parameter 8", 0x0803, 0},          // 3E
    {8, 0, 0, 0, "", 0x0000, 0},                     // 3F
    {7, 0, 0, 0, "Parameter 9", 0x0903, 0},          // 40
    {8, 0, 0, 0, "", 0x0000, 0},                     // 41
    {7, 0, 0, 0, "Parameter 10", 0x0A03, 0},         // 42
    {8, 0, 0, 0, "", 0x0000, 0},                     // 43
};
// Per-part records that fill every position from 00 to 7F, which is why this block's last position
// is 7F. Only Bank Select MSB (01) and Part Mode (07) carry a non-zero part-10 default, 127 and 2,
// beside ordinary defaults of 0. The level field is 0 up to 6F and 1, 2 or 3 from 70 on. Positions
// 29-2F and 6F are empty placeholders that keep later records at their index.
const XGParamInfo multipartParams[] = {
    {13, 0, 2, 0, "Element Reserve", 0x0000, 0},                // 00
    {13, 0, 0, 127, "Bank Select MSB", 0x0000, 0},              // 01
    {1, 0, 0, 0, "Bank Select LSB", 0x0000, 0},                 // 02
    {17, 0, 0, 0, "Program Number", 0x0000, 0},                 // 03
    {12, 0, 0, 0, "Receive Channel", 0x0000, 0},                // 04
    {1, 0, 1, 0, "Mono/Poly", 0x0000, 0},                       // 05
    {1, 0, 1, 0, "Same Note Number Key On Assign", 0x0000, 0},  // 06
    {13, 0, 0, 2, "Part Mode", 0x0000, 0},                      // 07
    {1, 34, 64, 0, "Note Shift", 0x0000, 0},                    // 08
    {18, 46, 8, 0, "Detune", 0x0000, 0},                        // 09
    {3, 0, 0, 0, "", 0x0000, 0},                                // 0A
    {1, 0, 100, 0, "Volume", 0x0000, 0},                        // 0B
    {1, 0, 64, 0, "Velocity Sense Depth", 0x0000, 0},           // 0C
    {1, 0, 64, 0, "Velocity Sense Offset", 0x0000, 0},          // 0D
    {1, 39, 64, 0, "Pan", 0x0000, 0},                           // 0E
    {1, 0, 0, 0, "Note Limit Low", 0x0000, 0},                  // 0F
    {1, 0, 127, 0, "Note Limit High", 0x0000, 0},               // 10
    {1, 0, 127, 0, "Dry Level", 0x0000, 0},                     // 11
    {1, 0, 0, 0, "Chorus Send", 0x0000, 0},                     // 12
    {1, 0, 40, 0, "Reverb Send", 0x0000, 0},                    // 13
    {1, 0, 0, 0, "Variation Send", 0x0000, 0},                  // 14
    {1, 28, 64, 0, "Vibrato Rate", 0x0000, 0},                  // 15
    {1, 28, 64, 0, "Vibrato Depth", 0x0000, 0},                 // 16
    {1, 28, 64, 0, "Vibrato Delay", 0x0000, 0},                 // 17
    {1, 28, 64, 0, "Filter Cutoff Frequency", 0x0000, 0},       // 18
    {1, 28, 64, 0, "Filter Resonance", 0x0000, 0},              // 19
    {1, 28, 64, 0, "EG Attack Time", 0x0000, 0},                // 1A
    {1, 28, 64, 0, "EG Decay Time", 0x0000, 0},                 // 1B
    {1, 28, 64, 0, "EG Release Time", 0x0000, 0},               // 1C
    {1, 34, 64, 0, "MW Pitch Control", 0x0000, 0},              // 1D
    {1, 44, 64, 0, "MW Filter Control", 0x0000, 0},             // 1E
    {1, 47, 64, 0, "MW Amplitude Control", 0x0000, 0},          // 1F
    {1, 0, 10, 0, "MW LFO PMOD Depth", 0x0000, 0},              // 20
    {1, 0, 0, 0, "MW LFO FMOD Depth", 0x0000, 0},               // 21
    {1, 0, 0, 0, "MW LFO AMOD Depth", 0x0000, 0},               // 22
    {1, 34, 66, 0, "BEND Pitch Control", 0x0000, 0},            // 23
    {1, 44, 64, 0, "BEND Filter Control", 0x0000, 0},           // 24
    {1, 47, 64, 0, "BEND Amplitude Control", 0x0000, 0},        // 25
    {1, 0, 0, 0, "BEND LFO PMOD Depth", 0x0000, 0},             // 26
    {1, 0, 0, 0, "BEND LFO FMOD Depth", 0x0000, 0},             // 27
    {1, 0, 0, 0, "BEND LFO AMOD Depth", 0x0000, 0},             // 28
    {0, 0, 0, 0, "", 0x0000, 0},                                // 29
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2A
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2B
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2C
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2D
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 2F
    {1, 32, 1, 0, "Rcv PITCH BEND", 0x0000, 0},                 // 30
    {1, 32, 1, 0, "Rcv CH AFTERTOUCH (CAT)", 0x0000, 0},        // 31
    {1, 32, 1, 0, "Rcv PROGRAM CHANGE", 0x0000, 0},             // 32
    {1, 32, 1, 0, "Rcv CONTROL CHANGE", 0x0000, 0},             // 33
    {1, 32, 1, 0, "Rcv POLY AFTERTOUCH (PAT)", 0x0000, 0},      // 34
    {1, 32, 1, 0, "Rcv NOTE MESSAGE", 0x0000, 0},               // 35
    {1, 32, 1, 0, "Rcv RPN", 0x0000, 0},                        // 36
    {1, 32, 1, 0, "Rcv NRPN", 0x0000, 0},                       // 37
    {1, 32, 1, 0, "Rcv MODULATION", 0x0000, 0},                 // 38
    {1, 32, 1, 0, "Rcv VOLUME", 0x0000, 0},                     // 39
    {1, 32, 1, 0, "Rcv PAN", 0x0000, 0},                        // 3A
    {1, 32, 1, 0, "Rcv EXPRESSION", 0x0000, 0},                 // 3B
    {1, 32, 1, 0, "Rcv HOLD 1", 0x0000, 0},                     // 3C
    {1, 32, 1, 0, "Rcv PORTAMENTO", 0x0000, 0},                 // 3D
    {1, 32, 1, 0, "Rcv SUSTENUTO", 0x0000, 0},                  // 3E
    {1, 32, 1, 0, "Rcv SOFT PEDAL", 0x0000, 0},                 // 3F
    {1, 32, 1, 0, "Rcv BANK SELECT", 0x0000, 0},                // 40
    {1, 33, 64, 0, "SCALE TUNING C", 0x0000, 0},                // 41
    {1, 33, 64, 0, "SCALE TUNING C#", 0x0000, 0},               // 42
    {1, 33, 64, 0, "SCALE TUNING D", 0x0000, 0},                // 43
    {1, 33, 64, 0, "SCALE TUNING D#", 0x0000, 0},               // 44
    {1, 33, 64, 0, "SCALE TUNING E", 0x0000, 0},                // 45
    {1, 33, 64, 0, "SCALE TUNING F", 0x0000, 0},                // 46
    {1, 33, 64, 0, "SCALE TUNING F#", 0x0000, 0},               // 47
    {1, 33, 64, 0, "SCALE TUNING G", 0x0000, 0},                // 48
    {1, 33, 64, 0, "SCALE TUNING G#", 0x0000, 0},               // 49
    {1, 33, 64, 0, "SCALE TUNING A", 0x0000, 0},                // 4A
    {1, 33, 64, 0, "SCALE TUNING A#", 0x0000, 0},               // 4B
    {1, 33, 64, 0, "SCALE TUNING B", 0x0000, 0},                // 4C
    {1, 34, 64, 0, "CAT Pitch Control", 0x0000, 0},             // 4D
    {1, 44, 64, 0, "CAT Filter Control", 0x0000, 0},            // 4E
    {1, 0, 64, 0, "CAT Amplitude Control", 0x0000, 0},          // 4F
    {1, 0, 0, 0, "CAT LFO PMOD Depth", 0x0000, 0},              // 50
    {1, 0, 0, 0, "CAT LFO FMOD Depth", 0x0000, 0},              // 51
    {1, 0, 0, 0, "CAT LFO AMOD Depth", 0x0000, 0},              // 52
    {1, 34, 64, 0, "PAT Pitch Control", 0x0000, 0},             // 53
    {1, 44, 64, 0, "PAT Filter Control", 0x0000, 0},            // 54
    {1, 47, 64, 0, "PAT Amplitude Control", 0x0000, 0},         // 55
    {1, 0, 0, 0, "PAT LFO PMOD Depth", 0x0000, 0},              // 56
    {1, 0, 0, 0, "PAT LFO FMOD Depth", 0x0000, 0},              // 57
    {1, 0, 0, 0, "PAT LFO AMOD Depth", 0x0000, 0},              // 58
    {1, 0, 16, 0, "AC1 Controller Number", 0x0000, 0},          // 59
    {1, 34, 64, 0, "AC1 Pitch Control", 0x0000, 0},             // 5A
    {1, 44, 64, 0, "AC1 Filter Control", 0x0000, 0},            // 5B
    {1, 47, 64, 0, "AC1 Amplitude Control", 0x0000, 0},         // 5C
    {1, 0, 0, 0, "AC1 LFO PMOD Depth", 0x0000, 0},              // 5D
    {1, 0, 0, 0, "AC1 LFO FMOD Depth", 0x0000, 0},              // 5E
    {1, 0, 0, 0, "AC1 LFO AMOD Depth", 0x0000, 0},              // 5F
    {1, 0, 17, 0, "AC2 Controller Number", 0x0000, 0},          // 60
    {1, 34, 64, 0, "AC2 Pitch Control", 0x0000, 0},             // 61
    {1, 44, 64, 0, "AC2 Filter Control", 0x0000, 0},            // 62
    {1, 47, 64, 0, "AC2 Amplitude Control", 0x0000, 0},         // 63
    {1, 0, 0, 0, "AC2 LFO PMOD Depth", 0x0000, 0},              // 64
    {1, 0, 0, 0, "AC2 LFO FMOD Depth", 0x0000, 0},              // 65
    {1, 0, 0, 0, "AC2 LFO AMOD Depth", 0x0000, 0},              // 66
    {1, 32, 0, 0, "Portamento Switch", 0x0000, 0},              // 67
    {1, 0, 0, 0, "Portamento Time", 0x0000, 0},                 // 68
    {1, 28, 64, 0, "Pitch EG Initial Level", 0x0000, 0},        // 69
    {1, 28, 64, 0, "Pitch EG Attack Time", 0x0000, 0},          // 6A
    {1, 28, 64, 0, "Pitch EG Release Level", 0x0000, 0},        // 6B
    {1, 28, 64, 0, "Pitch EG Release Time", 0x0000, 0},         // 6C
    {1, 0, 0, 0, "Velocity Limit Low", 0x0000, 0},              // 6D
    {1, 0, 127, 0, "Velocity Limit High", 0x0000, 0},           // 6E
    {0, 0, 0, 0, "", 0x0000, 0},                                // 6F
    {1, 34, 62, 0, "Bend Pitch Low Control", 0x0000, 1},        // 70
    {1, 28, 64, 0, "Filter EG Depth", 0x0000, 1},               // 71
    {1, 28, 64, 0, "EQ Bass", 0x0000, 2},                       // 72
    {1, 28, 64, 0, "EQ Treble", 0x0000, 2},                     // 73
    {1, 28, 64, 0, "EQ Mid-Bass", 0x0000, 3},                   // 74
    {1, 28, 64, 0, "EQ Mid-Treble", 0x0000, 3},                 // 75
    {1, 3, 12, 0, "EQ Bass Frequency", 0x0000, 2},              // 76
    {1, 3, 54, 0, "EQ Treble Frequency", 0x0000, 2},            // 77
    {1, 3, 34, 0, "EQ Mid-Bass Frequency", 0x0000, 3},          // 78
    {1, 3, 46, 0, "EQ Mid-Treble Frequency", 0x0000, 3},        // 79
    {1, 13, 7, 0, "EQ Bass Q", 0x0000, 3},                      // 7A
    {1, 13, 7, 0, "EQ Treble Q", 0x0000, 3},                    // 7B
    {1, 13, 7, 0, "EQ Mid-Bass Q", 0x0000, 3},                  // 7C
    {1, 13, 7, 0, "EQ Mid-Treble Q", 0x0000, 3},                // 7D
    {1, 50, 0, 0, "EQ Bass Shape", 0x0000, 3},                  // 7E
    {1, 50, 0, 0, "EQ Treble Shape", 0x0000, 3},                // 7F
};
// Records for the per-part VL block, 00-16. Apart from Note Assign and Note Filter, the records
// come in pairs from 03 on: a controller number (rule 55, default 0) followed by its depth (rule
// 28, default 64). Every named record has level 1, and position 01 is an empty placeholder.
const XGParamInfo multipartvlParams[] = {
    {1, 32, 1, 0, "Note Assign", 0x0000, 1},                       // 00
    {0, 0, 0, 0, "", 0x0000, 0},                                   // 01
    {1, 56, 127, 0, "Note Filter", 0x0000, 1},                     // 02
    {1, 55, 0, 0, "Pressure Control No.", 0x0000, 1},              // 03
    {1, 28, 64, 0, "Pressure Control Depth", 0x0000, 1},           // 04
    {1, 55, 0, 0, "Embouchure Control No.", 0x0000, 1},            // 05
    {1, 28, 64, 0, "Embouchure Control Depth", 0x0000, 1},         // 06
    {1, 55, 0, 0, "Tonguing Control No", 0x0000, 1},               // 07
    {1, 28, 64, 0, "Tonguing Control Depth", 0x0000, 1},           // 08
    {1, 55, 0, 0, "Scream Control No.", 0x0000, 1},                // 09
    {1, 28, 64, 0, "Scream Control Depth", 0x0000, 1},             // 0A
    {1, 55, 0, 0, "Breath Control No.", 0x0000, 1},                // 0B
    {1, 28, 64, 0, "Breath Control Depth", 0x0000, 1},             // 0C
    {1, 55, 0, 0, "Growl Control No.", 0x0000, 1},                 // 0D
    {1, 28, 64, 0, "Growl Control Depth", 0x0000, 1},              // 0E
    {1, 55, 0, 0, "Throat Formant Control No.", 0x0000, 1},        // 0F
    {1, 28, 64, 0, "Throat Formant Control Depth", 0x0000, 1},     // 10
    {1, 55, 0, 0, "Harmonic Enhancer Control No.", 0x0000, 1},     // 11
    {1, 28, 64, 0, "Harmonic Enhancer Control Depth", 0x0000, 1},  // 12
    {1, 55, 0, 0, "Damping Control No.", 0x0000, 1},               // 13
    {1, 28, 64, 0, "Damping Control Depth", 0x0000, 1},            // 14
    {1, 55, 0, 0, "Absorption Control No.", 0x0000, 1},            // 15
    {1, 28, 64, 0, "Absorption Control Depth", 0x0000, 1},         // 16
};
// Additional per-part records. The array begins at position 10 hex, and its block record's first
// position is 0x10, so XGParam subtracts 0x10 before indexing. For example, position 0x20 lands on
// index 16, the high-pass cutoff. Output Select and the cutoff have level 2; the resonance and the
// six control depths have level 3. Positions 11-1F are placeholders.
const XGParamInfo multipartaddParams[] = {
    {1, 57, 0, 0, "Output Select", 0x0000, 2},                       // 10
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 11
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 12
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 13
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 14
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 15
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 16
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 17
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 18
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 19
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1A
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1B
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1C
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1D
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1E
    {0, 0, 0, 0, "", 0x0000, 0},                                     // 1F
    {1, 28, 64, 0, "High Pass Filter Cutoff Frequency", 0x0000, 2},  // 20
    {1, 28, 64, 0, "High Pass Filter Resonance", 0x0000, 3},         // 21
    {1, 28, 64, 0, "MW HPF Control Depth", 0x0000, 3},               // 22
    {1, 28, 64, 0, "Bend HPF Control Depth ", 0x0000, 3},            // 23
    {1, 28, 64, 0, "CAT HPF Control Depth", 0x0000, 3},              // 24
    {1, 28, 64, 0, "PAT HPF Control Depth", 0x0000, 3},              // 25
    {1, 28, 64, 0, "AC1 HPF Control Depth", 0x0000, 3},              // 26
    {1, 28, 64, 0, "AC2 HPF Control Depth ", 0x0000, 3},             // 27
};
// Records for an A/D input part, 00-60. The named positions are a subset of the multi-part layout,
// with the same names at the same positions. Examples are Volume at 0B, Pan at 0E, the sends at
// 11-14, the receive switches at 32-40, and the controller numbers at 59 and 60 with defaults 16
// and 17. Every other position is an empty placeholder, so indexing by position stays direct.
const XGParamInfo adpartParams[] = {
    {1, 52, 0, 0, "Input Gain", 0x0000, 0},             // 00
    {1, 0, 0, 0, "Bank Select MSB", 0x0000, 0},         // 01
    {1, 0, 0, 0, "Bank Select LSB", 0x0000, 0},         // 02
    {1, 0, 0, 0, "Program Number", 0x0000, 0},          // 03
    {1, 53, 127, 0, "Receive Channel", 0x0000, 0},      // 04
    {0, 0, 0, 0, "", 0x0000, 0},                        // 05
    {0, 0, 0, 0, "", 0x0000, 0},                        // 06
    {0, 0, 0, 0, "", 0x0000, 0},                        // 07
    {0, 0, 0, 0, "", 0x0000, 0},                        // 08
    {0, 0, 0, 0, "", 0x0000, 0},                        // 09
    {0, 0, 0, 0, "", 0x0000, 0},                        // 0A
    {1, 0, 0, 0, "Volume", 0x0000, 0},                  // 0B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 0C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 0D
    {1, 39, 64, 0, "Pan", 0x0000, 0},                   // 0E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 0F
    {0, 0, 0, 0, "", 0x0000, 0},                        // 10
    {1, 0, 127, 0, "Dry Level", 0x0000, 0},             // 11
    {1, 0, 0, 0, "Chorus Send", 0x0000, 0},             // 12
    {1, 0, 0, 0, "Reverb Send", 0x0000, 0},             // 13
    {1, 0, 0, 0, "Variation Send", 0x0000, 0},          // 14
    {0, 0, 0, 0, "", 0x0000, 0},                        // 15
    {0, 0, 0, 0, "", 0x0000, 0},                        // 16
    {0, 0, 0, 0, "", 0x0000, 0},                        // 17
    {0, 0, 0, 0, "", 0x0000, 0},                        // 18
    {0, 0, 0, 0, "", 0x0000, 0},                        // 19
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1A
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1D
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 1F
    {0, 0, 0, 0, "", 0x0000, 0},                        // 20
    {0, 0, 0, 0, "", 0x0000, 0},                        // 21
    {0, 0, 0, 0, "", 0x0000, 0},                        // 22
    {0, 0, 0, 0, "", 0x0000, 0},                        // 23
    {0, 0, 0, 0, "", 0x0000, 0},                        // 24
    {0, 0, 0, 0, "", 0x0000, 0},                        // 25
    {0, 0, 0, 0, "", 0x0000, 0},                        // 26
    {0, 0, 0, 0, "", 0x0000, 0},                        // 27
    {0, 0, 0, 0, "", 0x0000, 0},                        // 28
    {0, 0, 0, 0, "", 0x0000, 0},                        // 29
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2A
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2D
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 2F
    {0, 0, 0, 0, "", 0x0000, 0},                        // 30
    {0, 0, 0, 0, "", 0x0000, 0},                        // 31
    {1, 0, 1, 0, "Rcv PROGRAM CHANGE", 0x0000, 0},      // 32
    {1, 0, 1, 0, "Rcv CONTROL CHANGE", 0x0000, 0},      // 33
    {0, 0, 0, 0, "", 0x0000, 0},                        // 34
    {0, 0, 0, 0, "", 0x0000, 0},                        // 35
    {0, 0, 0, 0, "", 0x0000, 0},                        // 36
    {0, 0, 0, 0, "", 0x0000, 0},                        // 37
    {0, 0, 0, 0, "", 0x0000, 0},                        // 38
    {1, 0, 1, 0, "Rcv VOLUME", 0x0000, 0},              // 39
    {1, 0, 1, 0, "Rcv PAN", 0x0000, 0},                 // 3A
    {1, 0, 1, 0, "Rcv EXPRESSION", 0x0000, 0},          // 3B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 3C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 3D
    {0, 0, 0, 0, "", 0x0000, 0},                        // 3E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 3F
    {1, 0, 1, 0, "Rcv BANK SELECT", 0x0000, 0},         // 40
    {0, 0, 0, 0, "", 0x0000, 0},                        // 41
    {0, 0, 0, 0, "", 0x0000, 0},                        // 42
    {0, 0, 0, 0, "", 0x0000, 0},                        // 43
    {0, 0, 0, 0, "", 0x0000, 0},                        // 44
    {0, 0, 0, 0, "", 0x0000, 0},                        // 45
    {0, 0, 0, 0, "", 0x0000, 0},                        // 46
    {0, 0, 0, 0, "", 0x0000, 0},                        // 47
    {0, 0, 0, 0, "", 0x0000, 0},                        // 48
    {0, 0, 0, 0, "", 0x0000, 0},                        // 49
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4A
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4D
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 4F
    {0, 0, 0, 0, "", 0x0000, 0},                        // 50
    {0, 0, 0, 0, "", 0x0000, 0},                        // 51
    {0, 0, 0, 0, "", 0x0000, 0},                        // 52
    {0, 0, 0, 0, "", 0x0000, 0},                        // 53
    {0, 0, 0, 0, "", 0x0000, 0},                        // 54
    {0, 0, 0, 0, "", 0x0000, 0},                        // 55
    {0, 0, 0, 0, "", 0x0000, 0},                        // 56
    {0, 0, 0, 0, "", 0x0000, 0},                        // 57
    {0, 0, 0, 0, "", 0x0000, 0},                        // 58
    {1, 0, 16, 0, "AC1 Controller Number", 0x0000, 0},  // 59
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5A
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5B
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5C
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5D
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5E
    {0, 0, 0, 0, "", 0x0000, 0},                        // 5F
    {1, 0, 17, 0, "AC2 Controller Number", 0x0000, 0},  // 60
};
// A/D system records for 64 positions, 00-3F. Only position 00 has kind 1 and a value rule (19).
// Positions 01-3F all share kind 19 with rule 0 and default 0, the same kind the system block uses
// at 01-03.
const XGParamInfo adsetupParams[] = {
    {1, 19, 0, 0, "A/D 1,2 MONO/STEREO MODE", 0x0000, 0},  // 00
    {19, 0, 0, 0, "A/D Part 2? Setup", 0x0000, 0},         // 01
    {19, 0, 0, 0, "A/D Part 3? Setup", 0x0000, 0},         // 02
    {19, 0, 0, 0, "A/D Part 4? Setup", 0x0000, 0},         // 03
    {19, 0, 0, 0, "A/D Part 5? Setup", 0x0000, 0},         // 04
    {19, 0, 0, 0, "A/D Part 6? Setup", 0x0000, 0},         // 05
    {19, 0, 0, 0, "A/D Part 7? Setup", 0x0000, 0},         // 06
    {19, 0, 0, 0, "A/D Part 8? Setup", 0x0000, 0},         // 07
    {19, 0, 0, 0, "A/D Part 9? Setup", 0x0000, 0},         // 08
    {19, 0, 0, 0, "A/D Part 10? Setup", 0x0000, 0},        // 09
    {19, 0, 0, 0, "A/D Part 11? Setup", 0x0000, 0},        // 0A
    {19, 0, 0, 0, "A/D Part 12? Setup", 0x0000, 0},        // 0B
    {19, 0, 0, 0, "A/D Part 13? Setup", 0x0000, 0},        // 0C
    {19, 0, 0, 0, "A/D Part 14? Setup", 0x0000, 0},        // 0D
    {19, 0, 0, 0, "A/D Part 15? Setup", 0x0000, 0},        // 0E
    {19, 0, 0, 0, "A/D Part 16? Setup", 0x0000, 0},        // 0F
    {19, 0, 0, 0, "A/D Part 17? Setup", 0x0000, 0},        // 10
    {19, 0, 0, 0, "A/D Part 18? Setup", 0x0000, 0},        // 11
    {19, 0, 0, 0, "A/D Part 19? Setup", 0x0000, 0},        // 12
    {19, 0, 0, 0, "A/D Part 20? Setup", 0x0000, 0},        // 13
    {19, 0, 0, 0, "A/D Part 21? Setup", 0x0000, 0},        // 14
    {19, 0, 0, 0, "A/D Part 22? Setup", 0x0000, 0},        // 15
    {19, 0, 0, 0, "A/D Part 23? Setup", 0x0000, 0},        // 16
    {19, 0, 0, 0, "A/D Part 24? Setup", 0x0000, 0},        // 17
    {19, 0, 0, 0, "A/D Part 25? Setup", 0x0000, 0},        // 18
    {19, 0, 0, 0, "A/D Part 26? Setup", 0x0000, 0},        // 19
    {19, 0, 0, 0, "A/D Part 27? Setup", 0x0000, 0},        // 1A
    {19, 0, 0, 0, "A/D Part 28? Setup", 0x0000, 0},        // 1B
    {19, 0, 0, 0, "A/D Part 29? Setup", 0x0000, 0},        // 1C
    {19, 0, 0, 0, "A/D Part 30? Setup", 0x0000, 0},        // 1D
    {19, 0, 0, 0, "A/D Part 31? Setup", 0x0000, 0},        // 1E
    {19, 0, 0, 0, "A/D Part 32? Setup", 0x0000, 0},        // 1F
    {19, 0, 0, 0, "A/D Part 33? Setup", 0x0000, 0},        // 20
    {19, 0, 0, 0, "A/D Part 34? Setup", 0x0000, 0},        // 21
    {19, 0, 0, 0, "A/D Part 35? Setup", 0x0000, 0},        // 22
    {19, 0, 0, 0, "A/D Part 36? Setup", 0x0000, 0},        // 23
    {19, 0, 0, 0, "A/D Part 37? Setup", 0x0000, 0},        // 24
    {19, 0, 0, 0, "A/D Part 38? Setup", 0x0000, 0},        // 25
    {19, 0, 0, 0, "A/D Part 39? Setup", 0x0000, 0},        // 26
    {19, 0, 0, 0, "A/D Part 40? Setup", 0x0000, 0},        // 27
    {19, 0, 0, 0, "A/D Part 41? Setup", 0x0000, 0},        // 28
    {19, 0, 0, 0, "A/D Part 42? Setup", 0x0000, 0},        // 29
    {19, 0, 0, 0, "A/D Part 43? Setup", 0x0000, 0},        // 2A
    {19, 0, 0, 0, "A/D Part 44? Setup", 0x0000, 0},        // 2B
    {19, 0, 0, 0, "A/D Part 45? Setup", 0x0000, 0},        // 2C
    {19, 0, 0, 0, "A/D Part 46? Setup", 0x0000, 0},        // 2D
    {19, 0, 0, 0, "A/D Part 47? Setup", 0x0000, 0},        // 2E
    {19, 0, 0, 0, "A/D Part 48? Setup", 0x0000, 0},        // 2F
    {19, 0, 0, 0, "A/D Part 49? Setup", 0x0000, 0},        // 30
    {19, 0, 0, 0, "A/D Part 50? Setup", 0x0000, 0},        // 31
    {19, 0, 0, 0, "A/D Part 51? Setup", 0x0000, 0},        // 32
    {19, 0, 0, 0, "A/D Part 52? Setup", 0x0000, 0},        // 33
    {19, 0, 0, 0, "A/D Part 53? Setup", 0x0000, 0},        // 34
    {19, 0, 0, 0, "A/D Part 54? Setup", 0x0000, 0},        // 35
    {19, 0, 0, 0, "A/D Part 55? Setup", 0x0000, 0},        // 36
    {19, 0, 0, 0, "A/D Part 56? Setup", 0x0000, 0},        // 37
    {19, 0, 0, 0, "A/D Part 57? Setup", 0x0000, 0},        // 38
    {19, 0, 0, 0, "A/D Part 58? Setup", 0x0000, 0},        // 39
    {19, 0, 0, 0, "A/D Part 59? Setup", 0x0000, 0},        // 3A
    {19, 0, 0, 0, "A/D Part 60? Setup", 0x0000, 0},        // 3B
    {19, 0, 0, 0, "A/D Part 61? Setup", 0x0000, 0},        // 3C
    {19, 0, 0, 0, "A/D Part 62? Setup", 0x0000, 0},        // 3D
    {19, 0, 0, 0, "A/D Part 63? Setup", 0x0000, 0},        // 3E
    {19, 0, 0, 0, "A/D Part 64? Setup", 0x0000, 0},        // 3F
};
// Drum-setup records for 16 positions, 00-0F, all of kind 14. XGDrumDefault accepts the same
// position range 0-15 and reads a per-kit, per-note value for that position. Alternate Group and
// Key Assign are the only records here with their own value rules, 49 and 54.
const XGParamInfo drumsetupParams[] = {
    {14, 0, 64, 0, "Pitch Coarse", 0x0000, 0},              // 00
    {14, 0, 64, 0, "Pitch Fine", 0x0000, 0},                // 01
    {14, 0, 0, 0, "Level", 0x0000, 0},                      // 02
    {14, 49, 0, 0, "Alternate Group", 0x0000, 0},           // 03
    {14, 0, 0, 0, "Pan", 0x0000, 0},                        // 04
    {14, 0, 0, 0, "Reverb Send", 0x0000, 0},                // 05
    {14, 0, 0, 0, "Chorus Send", 0x0000, 0},                // 06
    {14, 0, 127, 0, "Variation Send", 0x0000, 0},           // 07
    {14, 54, 0, 0, "Key Assign", 0x0000, 0},                // 08
    {14, 0, 0, 0, "Rcv NOTE Off", 0x0000, 0},               // 09
    {14, 0, 1, 0, "Rcv NOTE On", 0x0000, 0},                // 0A
    {14, 28, 64, 0, "Filter Cutoff Frequency", 0x0000, 0},  // 0B
    {14, 28, 64, 0, "Filter Resonance", 0x0000, 0},         // 0C
    {14, 28, 64, 0, "EG Attack Time", 0x0000, 0},           // 0D
    {14, 28, 64, 0, "EG Decay Time", 0x0000, 0},            // 0E
    {14, 28, 64, 0, "EG Release Time", 0x0000, 0},          // 0F
};

// Effect parameter sets: minimum, maximum, rule, name; a maximum of 0 means no parameter.
// NO EFFECT, THRU
const XGEffectParamInfo paramSet0[16] = {
    {0, 1, 0, "No Effect"}, {0, 0, 0, ""}, {0, 0, 0, ""}, {0, 0, 0, ""},
    {0, 0, 0, ""},          {0, 0, 0, ""}, {0, 0, 0, ""}, {0, 0, 0, ""},
    {0, 0, 0, ""},          {0, 0, 0, ""}, {0, 0, 0, ""}, {0, 0, 0, ""},
    {0, 0, 0, ""},          {0, 0, 0, ""}, {0, 0, 0, ""}, {0, 0, 0, ""},
};
// HALL 1, HALL 2, ROOM 1, ROOM 2, ROOM 3, STAGE 1, STAGE 2, PLATE
const XGEffectParamInfo paramSet1[16] = {
    {0, 69, 4, "Reverb Time"},
    {0, 10, 9, "Diffusion"},
    {0, 63, 5, "Initial Delay"},
    {0, 52, 3, "HPF Cutoff"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 63, 5, "Rev Delay"},
    {0, 4, 9, "Density"},
    {1, 127, 12, "Er/Rev Balance"},
    {1, 10, 13, "High Damp"},
    {1, 127, 10, "Feedback Level"},
    {0, 0, 0, ""},
};
// WHITE ROOM, TUNNEL, BASEMENT
const XGEffectParamInfo paramSet2[16] = {
    {0, 69, 4, "Reverb Time"},      {0, 10, 9, "Diffusion"},
    {0, 63, 5, "Initial Delay"},    {0, 52, 3, "HPF Cutoff"},
    {34, 60, 3, "LPF Cutoff"},      {0, 37, 8, "Width"},
    {0, 73, 8, "Height"},           {0, 104, 8, "Depth"},
    {0, 30, 9, "Wall Vary"},        {1, 127, 11, "Dry/Wet"},
    {0, 63, 5, "Rev Delay"},        {0, 3, 9, "Density"},
    {1, 127, 12, "Er/Rev Balance"}, {1, 10, 13, "High Damp"},
    {1, 127, 10, "Feedback Level"}, {0, 0, 0, ""},
};
// DELAY L,C,R
const XGEffectParamInfo paramSet3[16] = {
    {1, 14860, 23, "Lch Delay"},
    {1, 14860, 23, "Rch Delay"},
    {1, 14860, 23, "Cch Delay"},
    {1, 14860, 23, "Feedback Delay"},
    {1, 127, 10, "Feedback Level"},
    {0, 127, 9, "Cch Level"},
    {1, 10, 13, "High Damp"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
};
// DELAY L,R
const XGEffectParamInfo paramSet4[16] = {
    {1, 14860, 23, "Lch Delay"},
    {1, 14860, 23, "Rch Delay"},
    {1, 14860, 23, "Feedback Delay 1"},
    {1, 14860, 23, "Feedback Delay 2"},
    {1, 127, 10, "Feedback Level"},
    {1, 10, 13, "High Damp"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
};
// ECHO
const XGEffectParamInfo paramSet5[16] = {
    {1, 7430, 23, "Lch Delay 1"},
    {1, 127, 10, "Lch Feedback Level"},
    {1, 7430, 23, "Rch Delay 1"},
    {1, 127, 10, "Rch Feedback Level"},
    {1, 10, 13, "High Damp"},
    {1, 7430, 23, "Lch Delay 2"},
    {1, 7430, 23, "Rch Delay 2"},
    {0, 127, 9, "Delay 2 Level"},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
};
// CROSS DELAY
const XGEffectParamInfo paramSet6[16] = {
    {1, 7430, 23, "L->R Delay"},
    {1, 7430, 23, "R->L Delay"},
    {1, 127, 10, "Feedback Level"},
    {0, 2, 15, "Input Select"},
    {1, 10, 13, "High Damp"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
};
// EARLY REF 1, EARLY REF 2
const XGEffectParamInfo paramSet7[16] = {
    {0, 5, 16, "Type"},
    {0, 44, 6, "Room Size"},
    {0, 10, 9, "Diffusion"},
    {0, 63, 5, "Initial Delay"},
    {1, 127, 10, "Feedback Level"},
    {0, 52, 3, "HPF Cutoff"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 10, 9, "Liveness"},
    {0, 3, 9, "Density"},
    {1, 10, 13, "High Damp"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// GATE REVERB, REVERSE GATE
const XGEffectParamInfo paramSet8[16] = {
    {0, 1, 17, "Type"},
    {0, 127, 6, "Room Size"},
    {0, 10, 9, "Diffusion"},
    {0, 63, 5, "Initial Delay"},
    {1, 127, 10, "Feedback Level"},
    {0, 52, 3, "HPF Cutoff"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 10, 9, "Liveness"},
    {0, 3, 9, "Density"},
    {1, 10, 13, "High Damp"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// KARAOKE 1, KARAOKE 2, KARAOKE 3
const XGEffectParamInfo paramSet9[16] = {
    {0, 127, 7, "Delay Time"},
    {1, 127, 10, "Feedback Level"},
    {0, 52, 3, "HPF Cutoff"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// CHORUS 1, CHORUS 2, CHORUS 3, CHORUS 4, CELESTE 1, CELESTE 2, CELESTE 3, CELESTE 4
const XGEffectParamInfo paramSet10[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO PM Depth"},
    {1, 127, 10, "Diffusion"},
    {0, 127, 2, "Delay Offset"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {0, 0, 0, ""},
    {0, 1, 19, "Input Mode"},
    {0, 0, 0, ""},
};
// FLANGER 1, FLANGER 2, FLANGER 3
const XGEffectParamInfo paramSet11[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {1, 127, 10, "Feedback Level"},
    {0, 127, 2, "Delay Offset"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {4, 124, 18, "LFO Phase Difference"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// SYMPHONIC
const XGEffectParamInfo paramSet12[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {0, 127, 2, "Delay Offset"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// ROTARY SPEAKER
const XGEffectParamInfo paramSet13[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// TREMOLO
const XGEffectParamInfo paramSet14[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "AM Depth"},
    {0, 127, 9, "PM Depth"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {0, 0, 0, ""},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {4, 124, 18, "LFO Phase Difference"},
    {0, 1, 19, "Input Mode"},
    {0, 0, 0, ""},
};
// AUTO PAN
const XGEffectParamInfo paramSet15[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "L/R Depth"},
    {0, 127, 9, "F/R Depth"},
    {0, 5, 20, "PAN Direction"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {0, 0, 0, ""},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// PHASER 1
const XGEffectParamInfo paramSet16[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {0, 127, 9, "Phase Shift Offset"},
    {1, 127, 10, "Feedback Level"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {4, 12, 21, "Stage"},
    {0, 1, 19, "Diffusion"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// PHASER 2
const XGEffectParamInfo paramSet17[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {0, 127, 9, "Phase Shift Offset"},
    {1, 127, 10, "Feedback Level"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {3, 6, 21, "Stage"},
    {0, 1, 19, "Diffusion"},
    {4, 124, 18, "LFO Phase Difference"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// DISTORTION, OVER DRIVE
const XGEffectParamInfo paramSet18[16] = {
    {0, 127, 9, "Drive"},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 127, 9, "Output Level"},
    {0, 0, 0, ""},
    {14, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {1, 127, 11, "Dry/Wet"},
    {0, 127, 9, "Edge (Clip Curve)"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// AMP SIMULATOR
const XGEffectParamInfo paramSet19[16] = {
    {0, 127, 9, "Drive"},
    {0, 3, 22, "Amp Type"},
    {34, 60, 3, "LPF Cutoff"},
    {0, 127, 9, "Output Level"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {1, 127, 11, "Dry/Wet"},
    {0, 127, 9, "Edge (Clip Curve)"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// 3 BAND EQ (MONO)
const XGEffectParamInfo paramSet20[16] = {
    {52, 76, 14, "EQ Low Gain"},
    {28, 54, 3, "EQ Mid Frequency"},
    {52, 76, 14, "EQ Mid Gain"},
    {10, 120, 13, "EQ Mid Width"},
    {52, 76, 14, "EQ High Gain"},
    {8, 40, 3, "EQ Low Frequency"},
    {28, 58, 3, "EQ High Frequency"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// 2 BAND EQ (STEREO)
const XGEffectParamInfo paramSet21[16] = {
    {8, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// AUTO WAH (LFO)
const XGEffectParamInfo paramSet22[16] = {
    {0, 127, 1, "LFO Frequency"},
    {0, 127, 9, "LFO Depth"},
    {0, 127, 9, "Cutoff Frequency Offset"},
    {10, 120, 13, "Resonance"},
    {0, 0, 0, ""},
    {4, 40, 3, "EQ Low Frequency"},
    {52, 76, 14, "EQ Low Gain"},
    {28, 58, 3, "EQ High Frequency"},
    {52, 76, 14, "EQ High Gain"},
    {1, 127, 11, "Dry/Wet"},
    {0, 127, 14, "Drive"},
    {52, 76, 14, "EQ Low Gain (distortion)"},
    {52, 76, 14, "EQ Mid Gain (distortion)"},
    {35, 60, 3, "LPF Cutoff"},
    {0, 0, 0, ""},
    {0, 0, 0, ""},
};
// Type records: extended, two-byte, control parameter, name, parameter set, default row, LSB,
// MSB.
const XGEffectTypeInfo reverbTypes[] = {
    {0, 0, 0, "NO EFFECT", paramSet0, 71, 0x00, 0x00},
    {0, 0, 0, "HALL 1", paramSet1, 1, 0x00, 0x01},
    {0, 0, 0, "HALL 2", paramSet1, 2, 0x01, 0x01},
    {0, 0, 0, "ROOM 1", paramSet1, 3, 0x00, 0x02},
    {0, 0, 0, "ROOM 2", paramSet1, 4, 0x01, 0x02},
    {0, 0, 0, "ROOM 3", paramSet1, 5, 0x02, 0x02},
    {0, 0, 0, "STAGE 1", paramSet1, 6, 0x00, 0x03},
    {0, 0, 0, "STAGE 2", paramSet1, 7, 0x01, 0x03},
    {0, 0, 0, "PLATE", paramSet1, 8, 0x00, 0x04},
    {0, 0, 0, "WHITE ROOM", paramSet2, 17, 0x00, 0x10},
    {0, 0, 0, "TUNNEL", paramSet2, 18, 0x00, 0x11},
    {0, 0, 0, "BASEMENT", paramSet2, 20, 0x00, 0x13},
};
// Basic chorus types: NO EFFECT plus the chorus, celeste and flanger variants with MSB 41, 42 and
// 43 hex. Within each family the LSB tells the variants apart (00, 01, 02, and 08 for the fourth
// of chorus and celeste), so FindXGEffectType needs both bytes for an exact hit. All have the
// extended and two-byte flags clear and control parameter 0. withExtendedTypes appends only
// extended types whose MSB is 41-43, so the list stays inside these three families.
const XGEffectTypeInfo chorusTypes[] = {
    {0, 0, 0, "NO EFFECT", paramSet0, 71, 0x00, 0x00},
    {0, 0, 0, "CHORUS 1", paramSet10, 24, 0x00, 0x41},
    {0, 0, 0, "CHORUS 2", paramSet10, 25, 0x01, 0x41},
    {0, 0, 0, "CHORUS 3", paramSet10, 26, 0x02, 0x41},
    {0, 0, 0, "CHORUS 4", paramSet10, 27, 0x08, 0x41},
    {0, 0, 0, "CELESTE 1", paramSet10, 28, 0x00, 0x42},
    {0, 0, 0, "CELESTE 2", paramSet10, 29, 0x01, 0x42},
    {0, 0, 0, "CELESTE 3", paramSet10, 30, 0x02, 0x42},
    {0, 0, 0, "CELESTE 4", paramSet10, 31, 0x08, 0x42},
    {0, 0, 0, "FLANGER 1", paramSet11, 32, 0x00, 0x43},
    {0, 0, 0, "FLANGER 2", paramSet11, 33, 0x01, 0x43},
    {0, 0, 0, "FLANGER 3", paramSet11, 34, 0x02, 0x43},
};
// Basic variation types. They include copies of the reverb family and of the chorus, celeste and
// flanger families. The copies keep the parameter sets, default rows, LSB and MSB of the reverb
// and chorus tables but have control parameter 10. The list opens with NO EFFECT (MSB 00) and
// closes with THRU (MSB 40 hex); both use parameter set 0 and default row 71. None sets the
// two-byte flag. The variation entry in effects has a single position list, whose parameters 1-10
// are the paired slots 42-55.
const XGEffectTypeInfo variationTypes[] = {
    {0, 0, 0, "NO EFFECT", paramSet0, 71, 0x00, 0x00},
    {0, 0, 10, "DELAY L,C,R", paramSet3, 9, 0x00, 0x05},
    {0, 0, 10, "DELAY L,R", paramSet4, 10, 0x00, 0x06},
    {0, 0, 10, "ECHO", paramSet5, 11, 0x00, 0x07},
    {0, 0, 10, "CROSS DELAY", paramSet6, 12, 0x00, 0x08},
    {0, 0, 10, "EARLY REF 1", paramSet7, 13, 0x00, 0x09},
    {0, 0, 10, "EARLY REF 2", paramSet7, 14, 0x01, 0x09},
    {0, 0, 10, "GATE REVERB", paramSet8, 15, 0x00, 0x0A},
    {0, 0, 10, "REVERSE GATE", paramSet8, 16, 0x00, 0x0B},
    {0, 0, 10, "KARAOKE 1", paramSet9, 21, 0x00, 0x14},
    {0, 0, 10, "KARAOKE 2", paramSet9, 22, 0x01, 0x14},
    {0, 0, 10, "KARAOKE 3", paramSet9, 23, 0x02, 0x14},
    {0, 0, 10, "SYMPHONIC", paramSet12, 35, 0x00, 0x44},
    {0, 0, 1, "ROTARY SPEAKER", paramSet13, 36, 0x00, 0x45},
    {0, 0, 1, "TREMOLO", paramSet14, 37, 0x00, 0x46},
    {0, 0, 1, "AUTO PAN", paramSet15, 38, 0x00, 0x47},
    {0, 0, 10, "PHASER 1", paramSet16, 39, 0x00, 0x48},
    {0, 0, 10, "PHASER 2", paramSet17, 40, 0x08, 0x48},
    {0, 0, 1, "DISTORTION", paramSet18, 41, 0x00, 0x49},
    {0, 0, 1, "OVER DRIVE", paramSet18, 43, 0x00, 0x4A},
    {0, 0, 1, "AMP SIMULATOR", paramSet19, 44, 0x00, 0x4B},
    {0, 0, 0, "3 BAND EQ (MONO)", paramSet20, 45, 0x00, 0x4C},
    {0, 0, 0, "2 BAND EQ (STEREO)", paramSet21, 46, 0x00, 0x4D},
    {0, 0, 3, "AUTO WAH (LFO)", paramSet22, 47, 0x00, 0x4E},
    {0, 0, 10, "HALL 1", paramSet1, 1, 0x00, 0x01},
    {0, 0, 10, "HALL 2", paramSet1, 2, 0x01, 0x01},
    {0, 0, 10, "ROOM 1", paramSet1, 3, 0x00, 0x02},
    {0, 0, 10, "ROOM 2", paramSet1, 4, 0x01, 0x02},
    {0, 0, 10, "ROOM 3", paramSet1, 5, 0x02, 0x02},
    {0, 0, 10, "STAGE 1", paramSet1, 6, 0x00, 0x03},
    {0, 0, 10, "STAGE 2", paramSet1, 7, 0x01, 0x03},
    {0, 0, 10, "PLATE", paramSet1, 8, 0x00, 0x04},
    {0, 0, 10, "CHORUS 1", paramSet10, 24, 0x00, 0x41},
    {0, 0, 10, "CHORUS 2", paramSet10, 25, 0x01, 0x41},
    {0, 0, 10, "CHORUS 3", paramSet10, 26, 0x02, 0x41},
    {0, 0, 10, "CHORUS 4", paramSet10, 27, 0x08, 0x41},
    {0, 0, 10, "CELESTE 1", paramSet10, 28, 0x00, 0x42},
    {0, 0, 10, "CELESTE 2", paramSet10, 29, 0x01, 0x42},
    {0, 0, 10, "CELESTE 3", paramSet10, 30, 0x02, 0x42},
    {0, 0, 10, "CELESTE 4", paramSet10, 31, 0x08, 0x42},
    {0, 0, 10, "FLANGER 1", paramSet11, 32, 0x00, 0x43},
    {0, 0, 10, "FLANGER 2", paramSet11, 33, 0x01, 0x43},
    {0, 0, 10, "FLANGER 3", paramSet11, 34, 0x02, 0x43},
    {0, 0, 0, "THRU", paramSet0, 71, 0x00, 0x40},
};
// Basic insertion types. The extended flag is 1 for every record from HALL 1 through AUTO WAH. The
// two-byte flag is set only for the four delays, whose sets (paramSet3 to paramSet6) allow values
// up to 14860 or 7430, beyond one byte's 127. 3 BAND EQ (MONO) appears twice with MSB 4C and LSB
// 00: non-extended at index 3 and extended at index 31. FindXGEffectType's forward exact scan
// returns 3 for that pair. THRU also appears twice, as MSB 00 first and MSB 40 last.
const XGEffectTypeInfo insertionTypes[] = {
    {0, 0, 0, "THRU", paramSet0, 71, 0x00, 0x00},
    {0, 0, 0, "DISTORTION", paramSet18, 41, 0x00, 0x49},
    {0, 0, 0, "OVER DRIVE", paramSet18, 43, 0x00, 0x4A},
    {0, 0, 0, "3 BAND EQ (MONO)", paramSet20, 45, 0x00, 0x4C},
    {1, 0, 10, "HALL 1", paramSet1, 1, 0x00, 0x01},
    {1, 0, 10, "HALL 2", paramSet1, 2, 0x01, 0x01},
    {1, 0, 10, "ROOM 1", paramSet1, 3, 0x00, 0x02},
    {1, 0, 10, "ROOM 2", paramSet1, 4, 0x01, 0x02},
    {1, 0, 10, "ROOM 3", paramSet1, 5, 0x02, 0x02},
    {1, 0, 10, "STAGE 1", paramSet1, 6, 0x00, 0x03},
    {1, 0, 10, "STAGE 2", paramSet1, 7, 0x01, 0x03},
    {1, 0, 10, "PLATE", paramSet1, 8, 0x00, 0x04},
    {1, 1, 10, "DELAY L,C,R", paramSet3, 9, 0x00, 0x05},
    {1, 1, 10, "DELAY L,R", paramSet4, 10, 0x00, 0x06},
    {1, 1, 10, "ECHO", paramSet5, 11, 0x00, 0x07},
    {1, 1, 10, "CROSS DELAY", paramSet6, 12, 0x00, 0x08},
    {1, 0, 10, "KARAOKE 1", paramSet9, 21, 0x00, 0x14},
    {1, 0, 10, "KARAOKE 2", paramSet9, 22, 0x01, 0x14},
    {1, 0, 10, "KARAOKE 3", paramSet9, 23, 0x02, 0x14},
    {1, 0, 10, "CHORUS 1", paramSet10, 24, 0x00, 0x41},
    {1, 0, 10, "CHORUS 2", paramSet10, 25, 0x01, 0x41},
    {1, 0, 10, "CHORUS 3", paramSet10, 26, 0x02, 0x41},
    {1, 0, 10, "CHORUS 4", paramSet10, 27, 0x08, 0x41},
    {1, 0, 10, "CELESTE 1", paramSet10, 28, 0x00, 0x42},
    {1, 0, 10, "CELESTE 2", paramSet10, 29, 0x01, 0x42},
    {1, 0, 10, "CELESTE 3", paramSet10, 30, 0x02, 0x42},
    {1, 0, 10, "CELESTE 4", paramSet10, 31, 0x08, 0x42},
    {1, 0, 10, "FLANGER 1", paramSet11, 32, 0x00, 0x43},
    {1, 0, 10, "FLANGER 2", paramSet11, 33, 0x01, 0x43},
    {1, 0, 10, "FLANGER 3", paramSet11, 34, 0x02, 0x43},
    {1, 0, 1, "AMP SIMULATOR", paramSet19, 44, 0x00, 0x4B},
    {1, 0, 0, "3 BAND EQ (MONO)", paramSet20, 45, 0x00, 0x4C},
    {1, 0, 0, "2 BAND EQ (STEREO)", paramSet21, 46, 0x00, 0x4D},
    {1, 0, 3, "AUTO WAH (LFO)", paramSet22, 47, 0x00, 0x4E},
    {0, 0, 0, "THRU", paramSet0, 71, 0x00, 0x40},
};

// One record per block, in TXGParamTables order, with Unknown last. XGBlock indexes by the enum
// value and sends anything above xtunknown to the final entry, so a new block goes before Unknown,
// in enum order. The second and third fields are the first and last positions. XGParam indexes
// Params by position minus first with no other bound, so last must equal first plus the array
// length minus one. For example, Effect 1's 0x75 matches its 0x76 records. Unknown has no table
// and a last of -1.
const XGBlockInfo blocks[] = {
    {0, 0x00, 0x07, 0x00, 0x00, 0, systemParams, "System"},
    {0, 0x00, 0x75, 0x02, 0x01, 0, effect1Params, "Effect 1"},
    {0, 0x00, 0x14, 0x02, 0x40, 0, multieqParams, "Multi Eq"},
    {0, 0x00, 0x43, 0x03, 0x00, 1, effect2Params, "Effect 2"},
    {0, 0x00, 0x7F, 0x08, 0x00, 1, multipartParams, "Multi Part"},
    {1, 0x00, 0x16, 0x09, 0x00, 1, multipartvlParams, "Multi Part VL"},
    {2, 0x10, 0x27, 0x0A, 0x00, 1, multipartaddParams, "Multi Part Additional"},
    {0, 0x00, 0x60, 0x10, 0x00, 1, adpartParams, "A/D Part"},
    {0, 0x00, 0x3F, 0x11, 0x00, 2, adsetupParams, "A/D System"},
    {0, 0x00, 0x0F, 0x30, 0x00, 3, drumsetupParams, "Drum Setup"},
    {0, 0, -1, 0x00, 0x00, 0, nullptr, "Unknown"},
};

// The parameters of an extended type whose family has no set of its own: numbered, as wide as
// their slots (parameters 1-10 of a type whose defaults need it take 14 bits).
constexpr const char* numberedNames[16] = {
    "Parameter 1",  "Parameter 2",  "Parameter 3",  "Parameter 4",  "Parameter 5",  "Parameter 6",
    "Parameter 7",  "Parameter 8",  "Parameter 9",  "Parameter 10", "Parameter 11", "Parameter 12",
    "Parameter 13", "Parameter 14", "Parameter 15", "Parameter 16"};

// Parameters 1-10 up to widest, 11-16 one byte.
std::array<XGEffectParamInfo, 16> numbered(uint16_t widest) {
    // Value-initialised, then every one of the 16 slots is overwritten by the loop below.
    std::array<XGEffectParamInfo, 16> params{};
    // Each slot gets minimum 0, rule 0 and its numbered name; only the maximum depends on the
    // index. For numbered(16383), Parameter 3 (n = 2) gets maximum 16383, while Parameter 12 (n =
    // 11) stays at 127 because slots 11-16 are always one byte.
    for (size_t n = 0; n < params.size(); ++n)
        params[n] = {0, n < 10 ? widest : uint16_t{127}, 0, numberedNames[n]};
    // Returned by value and used only to initialise the two namespace-scope arrays below.
    return params;
}
// Defined above the type lists, so both arrays are initialised before withExtendedTypes runs and
// takes their data pointers through extendedParams. Dynamic initialisation within one file follows
// the order of definition.
const std::array<XGEffectParamInfo, 16> numberedParams = numbered(127);
// 16383 is 2^14 - 1, the largest value two 7-bit positions hold together. Any default row up to
// that fits the wide set.
const std::array<XGEffectParamInfo, 16> numberedWideParams = numbered(16383);

// Whether an extended type's defaults need 14-bit parameters among 1-10.
bool needsWideParams(const xgdata::ExtendedEffectType& type) {
    // Reads the type's default row from the data module, the same row XGEffectDefaults exposes as
    // 16 values, one per parameter slot.
    const auto defaults = xgdata::EffectDefaults(static_cast<int>(type.DefaultsRow));
    // Only slots 1-10 are tested, since 11-16 are one byte in both numbered layouts. A row whose
    // third value is 200 gives true. A row whose first ten values all lie at or below 127,
    // negative ones included, gives false.
    return std::any_of(defaults.begin(), defaults.begin() + 10, [](int v) { return v > 127; });
}

// The parameters of an extended type: those of the basic family it varies (hall, room and
// plate; canyon as the other rooms; chorus and celeste; flanger; the stereo distortions and
// amp simulator), else numbered ones.
const XGEffectParamInfo* extendedParams(const xgdata::ExtendedEffectType& type) {
    // The choice goes by MSB, with LSB consulted only for the distortion and amp cases. For
    // example, MSB 0x02 with any LSB gets paramSet1, the set of ROOM 1-3.
    switch (type.MSB) {
        case 0x01:
        case 0x02:
        case 0x04:
            return paramSet1;
        // MSB 12 hex is not among the basic reverb types, whose paramSet2 users are 10, 11 and 13
        // hex, yet it takes the same set.
        case 0x12:
            return paramSet2;
        case 0x41:
        case 0x42:
            return paramSet10;
        case 0x43:
            return paramSet11;
        // For distortion and overdrive, only LSB 08 gets paramSet18. MSB 0x49 with LSB 0x08
        // returns paramSet18, while MSB 0x49 with LSB 0x01 breaks out and falls to the numbered
        // sets.
        case 0x49:
        case 0x4A:
            if (type.LSB == 0x08) return paramSet18;
            break;
        // Amp simulator follows the same rule: only LSB 08 shares paramSet19; any other LSB falls
        // to the numbered sets.
        case 0x4B:
            if (type.LSB == 0x08) return paramSet19;
            break;
        default:
            break;
    }
    // Any type not matched above gets the wide numbered set when its defaults exceed one byte
    // among parameters 1-10, and the one-byte set otherwise. Both are namespace-scope arrays, so
    // the returned pointer remains valid for the program's lifetime.
    return needsWideParams(type) ? numberedWideParams.data() : numberedParams.data();
}

// Whether an effect offers an extended type: reverb the reverb family (MSB up to 13 hex),
// chorus the chorus family (41-43 hex), variation and insertion every one.
bool offers(TEffectType effect, const xgdata::ExtendedEffectType& type) {
    // The MSB is the only test; the LSB never limits which extended types are offered.
    switch (effect) {
        case e1reverb:
            // Only an upper bound, so any MSB from 0x00 to 0x13 passes. For example, 0x12 is
            // offered to reverb, while 0x41 is not.
            return type.MSB <= 0x13;
        case e1chorus:
            // Closed range 0x41 to 0x43: chorus, celeste and flanger. An extended type with MSB
            // 0x44 is left to variation and insertion.
            return type.MSB >= 0x41 && type.MSB <= 0x43;
        default:
            // Variation, insertion and any other effect value take every extended type.
            return true;
    }
}

// An effect's list: its basic types, then the extended modules' types it offers.
std::vector<XGEffectTypeInfo> withExtendedTypes(std::span<const XGEffectTypeInfo> basic,
                                                TEffectType effect) {
    // Copies the basic records first, so basic types keep their indices 0 to size-1. Extended ones
    // follow in the order ExtendedEffectTypes() yields them. In the variation list this puts them
    // after THRU.
    std::vector<XGEffectTypeInfo> types(basic.begin(), basic.end());
    // Walks every extended record the data module provides. Records an effect does not offer are
    // skipped, and the basic part is never altered.
    for (const xgdata::ExtendedEffectType& type : xgdata::ExtendedEffectTypes()) {
        if (!offers(effect, type)) continue;
        // The two-byte flag can only be set in the insertion list. Reverb, chorus and variation
        // get 0 even for an extended type with defaults above 127.
        const bool twoByte = effect == e2insertion && needsWideParams(type);
        // Extended flag 1 and control parameter 0. The default row, LSB and MSB come from the
        // extended record, so FindXGEffectType matches it by MSB and LSB just as it matches a
        // basic type.
        types.push_back({1, twoByte ? uint8_t{1} : uint8_t{0}, 0, type.Name, extendedParams(type),
                         type.DefaultsRow, type.LSB, type.MSB});
    }
    return types;
}

// These lists are built at start-up, after the parameter sets and numbered arrays above and before
// effects below, which stores their data pointers and last indices. The definition order within
// this file makes that hold. Being const, the vectors never reallocate, so those pointers stay
// valid.
const std::vector<XGEffectTypeInfo> reverbList = withExtendedTypes(reverbTypes, e1reverb);
// Chorus gains only extended types with MSB 41-43, all without the two-byte flag.
const std::vector<XGEffectTypeInfo> chorusList = withExtendedTypes(chorusTypes, e1chorus);
const std::vector<XGEffectTypeInfo> variationList = withExtendedTypes(variationTypes, e1variation);
// Insertion is the only list whose appended records may carry the two-byte flag, chosen per type
// by needsWideParams.
const std::vector<XGEffectTypeInfo> insertionList = withExtendedTypes(insertionTypes, e2insertion);

// LastType is inclusive: a list of 12 records gives 11, and the search loops run while i <=
// LastType.
int lastIndex(const std::vector<XGEffectTypeInfo>& types) {
    return static_cast<int>(types.size()) - 1;
}

// One record per effect, in the order reverb, chorus, variation, distortion. XGEffect indexes this
// array with the TEffectType value, so the order must follow that enum, with distortion last at
// e2insertion. Each record holds its block, last type index and type list, and the 16 positions of
// parameters 1-16. It also holds a second list, filled only for insertion and pointing parameters
// 1-10 at the pairs 30-42 hex of effect2Params. Last comes the position of the type record: 00, 20
// or 40 in effect1Params, 00 in effect2Params.
const XGEffectInfo effects[] = {
    {xteffect1,
     lastIndex(reverbList),
     reverbList.data(),
     {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12, 0x13, 0x14,
      0x15},
     {},
     0x00,
     1,
     "Reverb"},
    {xteffect1,
     lastIndex(chorusList),
     chorusList.data(),
     {0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x30, 0x31, 0x32, 0x33, 0x34,
      0x35},
     {},
     0x20,
     1,
     "Chorus"},
    {xteffect1,
     lastIndex(variationList),
     variationList.data(),
     {0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x54, 0x70, 0x71, 0x72, 0x73, 0x74,
      0x75},
     {},
     0x40,
     1,
     "Variation"},
    {xteffect2,
     lastIndex(insertionList),
     insertionList.data(),
     {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x20, 0x21, 0x22, 0x23, 0x24,
      0x25},
     {0x30, 0x32, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40, 0x42, 0x20, 0x21, 0x22, 0x23, 0x24,
      0x25},
     0x00,
     1,
     "Distortion"},
};

// Positions 01-14 of each EQ type: gain, frequency, Q, shape (or an unused byte) per band.
const uint8_t eqPresets[5][20] = {
    {64, 12, 7, 0, 64, 28, 7, 0, 64, 34, 7, 0, 64, 46, 7, 0, 64, 52, 7, 0},
    {58, 8, 7, 0, 66, 16, 3, 0, 68, 33, 3, 0, 60, 44, 5, 0, 58, 50, 7, 0},
    {68, 16, 7, 0, 60, 24, 20, 0, 67, 34, 7, 0, 60, 40, 20, 0, 70, 48, 7, 0},
    {71, 16, 7, 0, 68, 20, 7, 0, 60, 36, 5, 0, 68, 41, 10, 0, 66, 50, 7, 0},
    {67, 12, 7, 0, 68, 24, 7, 0, 64, 34, 5, 0, 66, 50, 7, 0, 61, 52, 7, 0},
};

}  // namespace

// Number of positions one record's value spans. It is two for the four kinds listed first and four
// for the four-nibble kind. All other kinds count as one position, including any kind value not
// named here.
int XGKindSize(uint8_t kind) {
    switch (kind) {
        case xkTwoByte:
        case xkEffectType:
        case xkEffectParam2:
        case xkNibblePair:
            return 2;
        case xkFourNibbles:
            return 4;
        default:
            return 1;
    }
}

// Any block value above xtunknown maps to the Unknown record. Its empty table and last position of
// -1 make XGParam return nullptr for every position, so a bad block never reads past the array.
const XGBlockInfo& XGBlock(TXGParamTables block) {
    return blocks[block <= xtunknown ? block : xtunknown];
}

// Returns the record for a position in a block, or nullptr for the Unknown block and for positions
// outside first..last. For Multi Eq (first 0x00, last 0x14), position 0x0E gives index 14, EQ
// Frequency 4, and position 0x15 gives nullptr. An in-range position may still return an empty
// placeholder with kind 0 and no name, not a null.
const XGParamInfo* XGParam(TXGParamTables block, int position) {
    const XGBlockInfo& info = XGBlock(block);
    // Both bounds are checked before subtracting, so a position below first never produces a
    // negative index.
    if (!info.Params || position < info.First || position > info.Last) return nullptr;
    // Index is position minus first. For Multi Part Additional, position 0x27 reads index 23, the
    // last record, AC2 HPF Control Depth.
    return &info.Params[position - info.First];
}

// Any value above e2insertion maps to the distortion entry, so this lookup always returns a
// record.
const XGEffectInfo& XGEffect(TEffectType effect) {
    return effects[effect <= e2insertion ? effect : e2insertion];
}

// A row outside 0 to EffectDefaultRows()-1, negative rows included, falls back to row 71. That is
// the row every NO EFFECT and THRU record names in the type tables.
std::span<const int16_t, 16> XGEffectDefaults(int row) {
    return xgdata::EffectDefaults(row >= 0 && row < xgdata::EffectDefaultRows() ? row : 71);
}

// Finds a type's index in an effect's list by MSB and LSB, returning -1 when nothing fits. Exact
// pairs are tried first, from the front, so among duplicate pairs the earliest record wins.
int FindXGEffectType(TEffectType effect, int msb, int lsb) {
    const XGEffectInfo& info = XGEffect(effect);
    // LastType is inclusive, so every record is checked, appended extended ones included.
    for (int i = 0; i <= info.LastType; ++i)
        if (info.Types[i].MSB == msb && info.Types[i].LSB == lsb) return i;
    // With no exact pair, an LSB above 8 gives up at once; an LSB of 0 to 8 falls back to matching
    // the MSB alone.
    if (lsb > 8) return -1;
    // The backward scan returns the last record with that MSB, so an appended extended type beats
    // the basic ones. For example, take reverb with MSB 0x01 and LSB 0x05, which has no exact
    // pair. If no extended type has MSB 0x01, the scan stops at HALL 2 (index 2), not HALL 1.
    for (int i = info.LastType; i >= 0; --i)
        if (info.Types[i].MSB == msb) return i;
    // Also reached for an MSB absent from the list, such as chorus with MSB 0x01.
    return -1;
}

// Returns the preset row for an EQ type; types outside 0 to 4, negative ones included, get row 0.
// Index i of the row holds the value for Multi Eq position i + 1, so index 0 is EQ Gain 1.
std::span<const uint8_t, 20> XGEqPreset(int type) {
    return eqPresets[type >= 0 && type < 5 ? type : 0];
}

// Kit numbers outside 0 to XGDrumKitCount-1, including negative ones, read kit 0 instead of
// failing.
const XGDrumKitInfo& XGDrumKit(int kit) {
    // The size_t cast comes after the clamp, so the index it converts is never negative.
    return xgdata::DrumKits()[static_cast<size_t>(kit >= 0 && kit < XGDrumKitCount ? kit : 0)];
}

// Linear search over every kit for the first with matching bank bytes and program. Returns -1 when
// no kit matches.
int FindXGDrumKit(int msb, int lsb, int program) {
    for (int kit = 0; kit < XGDrumKitCount; ++kit) {
        const XGDrumKitInfo& info = XGDrumKit(kit);
        // The program argument is zero-based while each kit stores a one-based number: program 0
        // matches a kit whose Program is 1. The first kit wins when two share bank and program.
        if (info.MSB == msb && info.LSB == lsb && info.Program == program + 1) return kit;
    }
    return -1;
}

// Hands out the data module's voice-name list unchanged; XGDrumVoiceName indexes it with a kit's
// voice number.
std::span<const char* const> XGDrumVoiceNames() {
    return xgdata::DrumVoiceNames();
}

// Returns an empty string for a kit outside 0 to XGDrumKitCount-1 or a note outside
// XGFirstDrumNote to XGLastDrumNote. Unlike XGDrumKit, it does not fall back to kit 0 for a bad
// kit.
std::string XGDrumVoiceName(int kit, int note) {
    if (kit < 0 || kit >= XGDrumKitCount || note < XGFirstDrumNote || note > XGLastDrumNote)
        return {};
    // Per-kit voice arrays start at the first drum note, so note XGFirstDrumNote + 3 reads index
    // 3.
    const int at = note - XGFirstDrumNote;
    int index = XGDrumKit(kit).Voices[at];
    // A negative voice index means the kit gives no voice for this note, so kit 0's voice for the
    // same note is used instead.
    if (index < 0) index = XGDrumKit(0).Voices[at];
    return XGDrumVoiceNames()[static_cast<size_t>(index)];
}

// Returns the default of drum-setup position 0 to 15 for a kit and note, or -1 when any argument
// is out of range.
int XGDrumDefault(int kit, int note, int position) {
    if (kit < 0 || kit >= XGDrumKitCount || note < XGFirstDrumNote || note > XGLastDrumNote ||
        position < 0 || position > 15)
        return -1;
    // A kit without its own default table takes the table of the nearest lower-numbered kit that
    // has one; kit 0 ends the walk whatever its table. For example, if kit 5 has none and kit 4
    // has one, kit 4's values answer.
    while (kit > 0 && !XGDrumKit(kit).Defaults)
        --kit;
    // The note is rebased to the first drum note, and the position picks one of 16 values, lined
    // up with the drumsetupParams records 00 to 0F.
    return XGDrumKit(kit).Defaults[note - XGFirstDrumNote][position];
}

// Returns the value table of a rule number as the data module stores it; no range check is made
// here.
std::span<const int32_t> XGRuleTable(int rule) {
    return xgdata::RuleTable(rule);
}

}  // namespace cadenzo
